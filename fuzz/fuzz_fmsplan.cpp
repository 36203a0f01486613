// libFuzzer target: the X-Plane flight plan reader and the format detection
// on any bytes, with the checks of an accepted plan of fuzzplancheck.h.

#include "exchange/planformats.h"
#include "fuzz/fuzzplancheck.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    arvel::exchange::DetectPlanFormat(bytes);
    arvel::fuzz::CheckPlanReading(arvel::exchange::ReadFmsPlan(bytes));
    return 0;
}
