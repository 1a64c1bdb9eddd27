// What a print statement writes after an item.
#pragma once

namespace kestra {

enum class ItemEnd {
  Join,      // nothing: the next item follows directly
  NextZone,  // spaces up to the next 14-column print zone
  LineEnd,   // CR LF: closes the print statement
};

}  // namespace kestra
