// The tests' owning handles: the C++ wrapper's, which close through the
// library's own calls. Declare the disc before its files and IFO handles
// so that they are released first.
#pragma once

#include "zurudovoru/zurudovoru.hpp"

namespace zuru_test {

using DiscPtr = zurudovoru::Disc;
using IfoPtr = zurudovoru::Ifo;
using FilePtr = zurudovoru::File;

} // namespace zuru_test
