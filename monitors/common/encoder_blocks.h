// How much of a page's raster the monitors hand the page encoder at a time.
#pragma once

#include <cstdint>

namespace k460::pagestream {

// Whole rows, about 1 MiB (`Coding` 2: whole multiples of 128 rows within
// 8 KiB per row block), never more than the page. At least one row.
std::uint32_t BlockBytes(std::uint32_t rowBytes, std::int16_t coding, std::uint32_t rasterBytes);

}  // namespace k460::pagestream
