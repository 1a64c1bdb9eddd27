// For tests: a report byte for byte as kestra writes it (code page 437, CR LF), with three
// uploads, dated 12-23-26 and stamped 9:41pm, the default credit and tagline.
#pragma once

#include <string>

namespace kestra {

// The uploads: GAME.ZIP by JOHN SMITH; NODE@FIDO.LST by RENÉ DUBOIS (the "@" written as
// "(at)", the É as code page 437 byte 144); TERMINAL.ZIP by ALEXANDRA
// KONSTANTINOPOULOU-WHITFIELD, a line of 89 visible columns.
std::string SampleReport();

}  // namespace kestra
