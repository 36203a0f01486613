// libFuzzer target: the XML flight plan reader on any bytes. Besides crashes
// and what the sanitizers see, it stops on an accepted plan the import could
// not store as it stands: at least two waypoints, each of the four point
// types, with a stored-form position or none at all, an ID without control
// characters, and a finite elevation.

#include "exchange/planformats.h"
#include "fuzz/fuzzplancheck.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    arvel::fuzz::CheckPlanReading(arvel::exchange::ReadXmlFlightPlan(bytes));
    return 0;
}
