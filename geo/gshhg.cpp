#include "geo/gshhg.h"

#include "foundation/phrasebook.h"

#include <QFile>
#include <QLibrary>

#include <netcdf.h>
#include <netcdf_mem.h>

#include <stdexcept>

#ifndef ARVEL_NETCDF_FILE
#define ARVEL_NETCDF_FILE "netcdf"
#endif

namespace arvel::geo {
namespace {

// A read failure with the reason shown to the user.
struct FileProblem : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// The netCDF functions the reading needs, resolved from the library the first
// time a map file is read. Linking it would load it, HDF5, curl and their TLS
// and Kerberos libraries into every start of every program, map or not.
struct NetCdf
{
    decltype(&nc_open_mem) open_mem = nullptr;
    decltype(&nc_close) close = nullptr;
    decltype(&nc_strerror) strerror = nullptr;
    decltype(&nc_inq_varid) inq_varid = nullptr;
    decltype(&nc_inq_varndims) inq_varndims = nullptr;
    decltype(&nc_inq_vardimid) inq_vardimid = nullptr;
    decltype(&nc_inq_dimlen) inq_dimlen = nullptr;
    decltype(&nc_get_var_int) get_var_int = nullptr;

    bool complete() const
    {
        return open_mem && close && strerror && inq_varid && inq_varndims && inq_vardimid && inq_dimlen && get_var_int;
    }
};

template<typename F>
void Resolve(QLibrary& library, F& function, const char* name)
{
    function = reinterpret_cast<F>(library.resolve(name));
}

// The build's own library file first (its versioned name, so no development
// link is needed), then whatever the system calls "netcdf". Null when neither
// loads or one of the functions is missing; the library stays loaded for the
// life of the process (the read data never points into it, but a second load
// would cost the same again).
const NetCdf* LoadNetCdf()
{
    static const std::optional<NetCdf> api = []() -> std::optional<NetCdf> {
        for (const QString& name : {QStringLiteral(ARVEL_NETCDF_FILE), QStringLiteral("netcdf")}) {
            QLibrary library(name);
            if (!library.load())
                continue;
            NetCdf nc;
            Resolve(library, nc.open_mem, "nc_open_mem");
            Resolve(library, nc.close, "nc_close");
            Resolve(library, nc.strerror, "nc_strerror");
            Resolve(library, nc.inq_varid, "nc_inq_varid");
            Resolve(library, nc.inq_varndims, "nc_inq_varndims");
            Resolve(library, nc.inq_vardimid, "nc_inq_vardimid");
            Resolve(library, nc.inq_dimlen, "nc_inq_dimlen");
            Resolve(library, nc.get_var_int, "nc_get_var_int");
            if (nc.complete())
                return nc;
            library.unload();
        }
        return std::nullopt;
    }();
    return api ? &*api : nullptr;
}

class NcFile
{
public:
    NcFile(const NetCdf& api, QByteArray bytes) : nc(api), m_bytes(std::move(bytes))
    {
        const int rc = nc.open_mem("gshhg", NC_NOWRITE, size_t(m_bytes.size()), m_bytes.data(), &m_id);
        if (rc != NC_NOERR)
            throw FileProblem(nc.strerror(rc));
        m_open = true;
    }
    ~NcFile()
    {
        if (m_open)
            nc.close(m_id);
    }
    NcFile(const NcFile&) = delete;
    NcFile& operator=(const NcFile&) = delete;

    // The whole one-dimensional variable `name` as ints (shorts and bytes widen with their sign).
    std::vector<int> ints(const char* name) const
    {
        int var = 0;
        if (nc.inq_varid(m_id, name, &var) != NC_NOERR)
            throw FileProblem(std::string("no variable ") + name);
        int ndims = 0;
        if (nc.inq_varndims(m_id, var, &ndims) != NC_NOERR || ndims != 1)
            throw FileProblem(std::string("variable ") + name + " is not a list");
        int dim = 0;
        size_t length = 0;
        if (nc.inq_vardimid(m_id, var, &dim) != NC_NOERR || nc.inq_dimlen(m_id, dim, &length) != NC_NOERR)
            throw FileProblem(std::string("variable ") + name + " has no length");
        std::vector<int> values(length);
        if (length > 0) {
            const int rc = nc.get_var_int(m_id, var, values.data());
            // Out-of-range conversions cannot happen from short or byte; any other failure is a broken file.
            if (rc != NC_NOERR)
                throw FileProblem(std::string(name) + ": " + nc.strerror(rc));
        }
        return values;
    }
    int scalar(const char* name) const
    {
        const std::vector<int> v = ints(name);
        if (v.size() != 1)
            throw FileProblem(std::string("variable ") + name + " is not a single number");
        return v.front();
    }

private:
    const NetCdf& nc;
    QByteArray m_bytes;  // netCDF reads from this memory until closed
    int m_id = -1;
    bool m_open = false;
};

void Require(bool condition, const char* rule)
{
    if (!condition)
        throw FileProblem(rule);
}

BinSide SideOf(int code)
{
    Require(code >= 0 && code <= 4, "a segment's side is out of range");
    return BinSide(code);
}

struct Grid
{
    BinnedData data;
    std::vector<int> firstSegment, segmentCount;
    std::vector<int> lon, lat;
};

// The bins' frame shared by both kinds of file: sizes, corners of each bin and
// the relative point coordinates, checked against each other.
Grid ReadGrid(const NcFile& nc)
{
    Grid g;
    BinnedData& d = g.data;
    d.binSizeMinutes = nc.scalar("Bin_size_in_minutes");
    d.binsAcross = nc.scalar("N_bins_in_360_longitude_range");
    d.binsDown = nc.scalar("N_bins_in_180_degree_latitude_range");
    const int bins = nc.scalar("N_bins_in_file");
    d.segments = nc.scalar("N_segments_in_file");
    d.points = nc.scalar("N_points_in_file");
    Require(d.binSizeMinutes > 0 && d.binSizeMinutes <= 180 * 60 && 360 * 60 % d.binSizeMinutes == 0,
            "the bin size does not divide the globe");
    Require(d.binsAcross == 360 * 60 / d.binSizeMinutes && d.binsDown == 180 * 60 / d.binSizeMinutes
                && bins == d.binsAcross * d.binsDown,
            "the bin counts do not match the bin size");
    Require(d.segments >= 0 && d.points >= 0, "negative counts");
    g.firstSegment = nc.ints("Id_of_first_segment_in_a_bin");
    g.segmentCount = nc.ints("N_segments_in_a_bin");
    g.lon = nc.ints("Relative_longitude_from_SW_corner_of_bin");
    g.lat = nc.ints("Relative_latitude_from_SW_corner_of_bin");
    Require(int(g.firstSegment.size()) == bins && int(g.segmentCount.size()) == bins, "bin lists of the wrong length");
    Require(int(g.lon.size()) == d.points && int(g.lat.size()) == d.points, "point lists of the wrong length");
    for (int b = 0; b < bins; ++b)
        Require(g.firstSegment[b] >= 0 && g.segmentCount[b] >= 0
                    && qint64(g.firstSegment[b]) + g.segmentCount[b] <= d.segments,
                "a bin points past the segments");
    const double size = d.binSizeMinutes / 60.0;
    d.bins.resize(bins);
    for (int b = 0; b < bins; ++b) {
        ShoreBin& bin = d.bins[b];
        bin.size = size;
        bin.west = (b % d.binsAcross) * size;
        bin.south = 90.0 - (b / d.binsAcross + 1) * size;
    }
    return g;
}

// Points first..first+count-1 of the file in degrees; the packed values are
// unsigned 16-bit fractions stored in signed shorts.
std::vector<QPointF> BinPoints(const Grid& g, const ShoreBin& bin, int first, int count)
{
    Require(first >= 0 && count >= 0 && qint64(first) + count <= g.data.points, "a segment points past the points");
    std::vector<QPointF> points;
    points.reserve(size_t(count));
    for (int i = first; i < first + count; ++i)
        points.emplace_back(bin.west + BinFraction(g.lon[i] & 0xFFFF) * bin.size,
                            bin.south + BinFraction(g.lat[i] & 0xFFFF) * bin.size);
    return points;
}

template<typename Read>
BinnedReading ReadFile(const QString& path, Read read)
{
    BinnedReading reading;
    const NetCdf* api = LoadNetCdf();
    if (!api) {
        reading.error = Tr(phrase::MapNetcdfMissing);
        return reading;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        reading.error = file.errorString();
        return reading;
    }
    try {
        const NcFile nc(*api, file.readAll());
        reading.data = read(nc);
    } catch (const FileProblem& e) {
        reading.error = QString::fromUtf8(e.what());
    } catch (const std::bad_alloc&) {
        reading.error = QStringLiteral("out of memory");
    }
    return reading;
}

}  // namespace

BinnedReading ReadBinnedShorelines(const QString& path)
{
    return ReadFile(path, [](const NcFile& nc) {
        Grid g = ReadGrid(nc);
        BinnedData& d = g.data;
        d.polygons = nc.scalar("N_polygons_in_file");
        const std::vector<int> corners = nc.ints("Embedded_node_levels_in_a_bin");
        const std::vector<int> cornersAlt = nc.ints("Embedded_node_levels_in_a_bin_ANT");
        const std::vector<int> info = nc.ints("Embedded_npts_levels_exit_entry_for_a_segment");
        const std::vector<int> firstPoint = nc.ints("Id_of_first_point_in_a_segment");
        const std::vector<int> antFlag = nc.ints("Embedded_ANT_flag");
        Require(corners.size() == d.bins.size() && cornersAlt.size() == d.bins.size(), "corner lists of the wrong length");
        Require(int(info.size()) == d.segments && int(firstPoint.size()) == d.segments && int(antFlag.size()) == d.segments,
                "segment lists of the wrong length");
        for (size_t b = 0; b < d.bins.size(); ++b) {
            ShoreBin& bin = d.bins[b];
            // Three bits a corner: north-west in the lowest bits, then north-east, south-east, south-west.
            for (int k = 0; k < 4; ++k) {
                bin.cornerLevels[k] = (corners[b] >> (3 * k)) & 7;
                bin.cornerLevelsGroundingLine[k] = (cornersAlt[b] >> (3 * k)) & 7;
            }
            bin.segments.reserve(size_t(g.segmentCount[b]));
            for (int s = g.firstSegment[b]; s < g.firstSegment[b] + g.segmentCount[b]; ++s) {
                // Packed as: point count << 9 | level << 6 | entry side << 3 | exit side.
                ShoreSegment seg;
                seg.level = (info[s] >> 6) & 7;
                seg.entry = SideOf((info[s] >> 3) & 7);
                seg.exit = SideOf(info[s] & 7);
                seg.antarctic = antFlag[s] != 0;
                const int count = info[s] >> 9;
                Require(count >= 2, "a segment with fewer than two points");
                Require((seg.entry == BinSide::None) == (seg.exit == BinSide::None), "a segment half open");
                seg.points = BinPoints(g, bin, firstPoint[s], count);
                bin.segments.push_back(std::move(seg));
            }
        }
        return std::move(g.data);
    });
}

BinnedReading ReadBinnedBorders(const QString& path)
{
    return ReadFile(path, [](const NcFile& nc) {
        Grid g = ReadGrid(nc);
        BinnedData& d = g.data;
        const std::vector<int> count = nc.ints("N_points_for_a_segment");
        const std::vector<int> level = nc.ints("Hierarchial_level_of_a_segment");
        const std::vector<int> firstPoint = nc.ints("Id_of_first_point_in_a_segment");
        Require(int(count.size()) == d.segments && int(level.size()) == d.segments && int(firstPoint.size()) == d.segments,
                "segment lists of the wrong length");
        for (size_t b = 0; b < d.bins.size(); ++b) {
            ShoreBin& bin = d.bins[b];
            bin.borders.reserve(size_t(g.segmentCount[b]));
            for (int s = g.firstSegment[b]; s < g.firstSegment[b] + g.segmentCount[b]; ++s) {
                Require(count[s] >= 2, "a border line with fewer than two points");
                bin.borders.push_back(BorderLine{level[s], BinPoints(g, bin, firstPoint[s], count[s])});
            }
        }
        return std::move(g.data);
    });
}

}  // namespace arvel::geo
