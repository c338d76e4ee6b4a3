#pragma once

// A text that should hold only a whole number, or only decimal digits, did
// not. The message names the text, in Italian.

#include <stdexcept>

namespace db {

class ConversionError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

} // namespace db
