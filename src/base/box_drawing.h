// The code page 437 bytes of the frames and boxes that the report and the progress screen draw.
#pragma once

namespace kestra::box {

inline constexpr char kShade = '\xB2';
inline constexpr char kSingleVertical = '\xB3';
inline constexpr char kVerticalSingleLeftDouble = '\xB5';
inline constexpr char kDownSingleLeftDouble = '\xB8';
inline constexpr char kDoubleVertical = '\xBA';
inline constexpr char kDoubleDownLeft = '\xBB';
inline constexpr char kDoubleUpLeft = '\xBC';
inline constexpr char kUpSingleLeftDouble = '\xBE';
inline constexpr char kSingleHorizontal = '\xC4';
inline constexpr char kVerticalSingleRightDouble = '\xC6';
inline constexpr char kDoubleUpRight = '\xC8';
inline constexpr char kDoubleDownRight = '\xC9';
inline constexpr char kDoubleHorizontal = '\xCD';
inline constexpr char kUpSingleRightDouble = '\xD4';
inline constexpr char kDownSingleRightDouble = '\xD5';
inline constexpr char kBlank = '\xFF';

}  // namespace kestra::box
