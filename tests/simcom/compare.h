// The real KESTRIX.COM, as the build made it, for the tests that run it.
#pragma once

#include <cstdint>
#include <vector>

namespace kestrix {

const std::vector<uint8_t>& comImage();

}  // namespace kestrix
