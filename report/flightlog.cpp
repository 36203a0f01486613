/*
 * Gathers a route's points, runways, captions and map into the data a flight log template refers
 * to, and joins the two into a printing. LoadFlightLog reads the template, then the route, builds
 * the data through FlightLogData and checks the template against it; PrepareFlightLog starts from
 * that result and adds the pages. Template, query and stored-value errors caught on the way become
 * a message and a reason with `report` left unset, so callers test `report` first.
 */
#include "report/flightlog.h"

#include "geo/maprender.h"

#include "db/sql.h"
#include "foundation/filepaths.h"
#include "foundation/phrasebook.h"

#include <array>

namespace arvel::report {
namespace {

// The array size has to follow the list: a size left too large would add entries with a null
// variable name, which FlightLogData would then set. Variable names are stored in lower case, so
// an entry differing from another variable only by case would replace it.
constexpr std::array<FlightLogLabel, 46> kLabels{{
    {"LRoute", report::Route},
    {"LDistanceKm", report::DistanceKm},
    {"LForkDeg", report::ForkDeg},
    {"LFLM", report::FLM},
    {"LPoint", report::Point},
    {"LType", report::Type},
    {"LFrequency", report::Frequency},
    {"LLat", report::Latitude},
    {"LLon", report::Longitude},
    {"LMD", report::MD},
    {"LOZMPUv", report::OZMPUv},
    {"LOZMPUp", report::OZMPUp},
    {"LS", report::S},
    {"LLUR", report::LPT},
    {"LPv", report::Pv},
    {"LPp", report::Pp},
    {"LMPU", report::MPU},
    {"LIPU", report::IPU},
    {"LRSBN", report::VORDMERSBN},
    {"LSm", report::Sm},
    {"LZm", report::Zm},
    {"LMapAngle", report::MapAngle},
    {"LATarg", report::ATarg},
    {"LDTarg", report::DTarg},
    {"LSPas", report::SPas},
    {"LSRem", report::SRem},
    {"DepAirport", report::DepAirport},
    {"DestAirport", report::DestAirport},
    {"HAP", report::HAP},
    {"ATIS", report::ATIS},
    {"RSBN", report::VORDMERSBN},
    {"FLTransition", report::FLTransition},
    {"HTransition", report::HTransition},
    {"Runway", report::Runway},
    {"DPRM", report::DPRM},
    {"BPRM", report::BPRM},
    {"ILS", report::ILS},
    {"Course", report::MagCourse},
    {"RSBNCorrection", report::VORDMERSBNCorrection},
    {"IZPU", report::IZPU},
    {"m", report::M},
    {"ft", report::F},
    {"MMHg", report::MMHg},
    {"InchHg", report::InchHg},
    {"MHz", report::Mhz},
    {"mBar", report::MBar},
}};

// An empty optional becomes Null, not 0, so a template expression such as a sum over a missing
// value gives Null instead of a wrong number.
QVariant Opt(const std::optional<double>& v)
{
    return v ? QVariant(*v) : QVariant();
}

QVariant Opt(const std::optional<qint64>& v)
{
    return v ? QVariant(*v) : QVariant();
}

// Only a null string becomes Null. An empty but non-null one stays a text, so comparing it with ''
// gives true, where Null would give Null.
QVariant Text(const QString& s)
{
    return s.isNull() ? QVariant() : QVariant(s);
}

// A frequency kept as typed is printed as a number when it is one, so that
// its decimal separator and hidden zero follow the template.
QVariant FrequencyValue(const QString& typed)
{
    const QString t = typed.trimmed();
    if (t.isEmpty())
        return {};
    bool ok = false;
    const double v = QString(t).replace(u',', u'.').toDouble(&ok);
    // Text that is not wholly a number, such as "113.5 MHz", goes out exactly as typed, outer
    // blanks included.
    return ok ? QVariant(v) : QVariant(typed);
}

// Names and row values are matched by position alone, 41 of each. addRow pads a short row at its
// end, so a value left out in the middle shifts the later ones under wrong names without any
// error; add a field at the same place in both lists.
Dataset PointsDataset(const nav::RouteReport& route)
{
    Dataset d({QStringLiteral("Number"),      QStringLiteral("Punkt"),        QStringLiteral("Punkts.ID"),
               QStringLiteral("Punkts.Name"), QStringLiteral("Type"),         QStringLiteral("Punkts.Freq"),
               QStringLiteral("LAT"),         QStringLiteral("LON"),          QStringLiteral("MS"),
               QStringLiteral("FHMS"),        QStringLiteral("H"),            QStringLiteral("ATIS"),
               QStringLiteral("RSBNKorr"),    QStringLiteral("BFreqs"),       QStringLiteral("H_PER"),
               QStringLiteral("FL_PER"),      QStringLiteral("OZMPU_V"),      QStringLiteral("OZMPU_P"),
               QStringLiteral("S"),           QStringLiteral("LUR"),          QStringLiteral("Sp"),
               QStringLiteral("P_V"),         QStringLiteral("P_P"),          QStringLiteral("MPU"),
               QStringLiteral("IPU"),         QStringLiteral("RSBN"),         QStringLiteral("RSBN.ID"),
               QStringLiteral("Sm"),          QStringLiteral("Zm"),           QStringLiteral("UKm"),
               QStringLiteral("Am"),          QStringLiteral("Dm"),           QStringLiteral("RSBN.Name"),
               QStringLiteral("RSBN.FVOR"),   QStringLiteral("RSBN.Freq"),    QStringLiteral("RSBN.Channel"),
               QStringLiteral("FBeacon"),     QStringLiteral("RSBN.Angle"),   QStringLiteral("FVOR"),
               QStringLiteral("Channel"),     QStringLiteral("Angle")});
    for (const nav::RoutePointReport& p : route.points) {
        // Without a beacon its values are all Null, but they still take their places in the row so
        // that the following fields stay aligned.
        const std::optional<nav::ReportBeacon>& b = p.beacon;
        const QVariant fvor = b ? QVariant(b->fvor) : QVariant();
        const QVariant channel = b ? Opt(b->channel) : QVariant();
        const QVariant angle = b ? Opt(b->angle) : QVariant();
        d.addRow({p.number,
                  p.punkt,
                  Text(p.id),
                  Text(p.name),
                  Text(p.type),
                  FrequencyValue(p.freq),
                  Text(p.lat),
                  Text(p.lon),
                  Opt(p.ms),
                  p.fhms,
                  Opt(p.h),
                  Opt(p.atis),
                  p.rsbnKorr,
                  p.bFreqs,
                  Opt(p.hPer),
                  Opt(p.flPer),
                  Opt(p.ozmpuV),
                  Opt(p.ozmpuP),
                  Opt(p.s),
                  Opt(p.lur),
                  Opt(p.sp),
                  Opt(p.pV),
                  Opt(p.pP),
                  Opt(p.mpu),
                  Opt(p.ipu),
                  Opt(p.rsbn),
                  b ? Text(b->id) : QVariant(),
                  Opt(p.sm),
                  Opt(p.zm),
                  Opt(p.ukm),
                  Opt(p.am),
                  Opt(p.dm),
                  b ? Text(b->name) : QVariant(),
                  fvor,
                  b ? Opt(b->freq) : QVariant(),
                  channel,
                  p.fBeacon(),
                  angle,
                  fvor,
                  channel,
                  angle});
    }
    return d;
}

// An airport without runways gives a dataset with its fields and no rows, so field names in the
// template still resolve.
Dataset RunwaysDataset(const QSqlDatabase& db, qint64 airport)
{
    // In key order, as the airport window lists them.
    db::Query q(db, QStringLiteral("SELECT Code, AP, Runway, DPRM, BPRM, ILSFreq, TMCourse, Type, IZPU_P, Zm_P, Sm_P "
                                   "FROM Runways WHERE AP = ? ORDER BY Code"));
    q.bind(airport).exec();
    return Dataset::fromQuery(q);
}

// Missing numbers become 0 here, unlike the Null that Opt gives. The prefix is put before each
// name: "V" gives VName, VH and so on. With ID "ABCD" and name "Town", VName is "ABCD  Town";
// without a name it is "ABCD".
void SetAirport(ReportData& data, const QString& prefix, const nav::RoutePointReport& p)
{
    const auto set = [&](const char* name, const QVariant& v) { data.setVariable(prefix + QLatin1String(name), v); };
    set("Name", p.name.isEmpty() ? p.id : p.id + QStringLiteral("  ") + p.name);
    set("H", p.h.value_or(0));
    set("ATIS", p.atis.value_or(0));
    set("FLPer", p.flPer.value_or(0));
    set("HPer", p.hPer.value_or(0));
    set("RSBN", p.rsbnKorr);
}

}  // namespace

// The span points into a constant with static storage, so it stays valid for the whole run.
std::span<const FlightLogLabel> FlightLogLabels()
{
    return kLabels;
}

QString FlightLogTemplatePath()
{
    return FindExistingPath(ProgramFolder() + kFlightLogTemplate);
}

ReportData FlightLogData(const QSqlDatabase& db, const nav::RouteReport& route)
{
    ReportData data;
    data.setDataset(QStringLiteral("FRDB1"), PointsDataset(route));
    // The route's map, read now: the template may place it (<map>).
    auto mapRoute = std::make_shared<geo::MapRoute>(geo::ReadMapRoute(db, route.code));
    // Drawing happens later, after this function has returned. The lambda therefore shares
    // ownership of the route read above and needs neither `db` nor `route` when it is called.
    data.setMap([mapRoute](QPainter& painter, QSizeF size) {
        std::vector<nav::Position> pts;
        for (const geo::MapRoutePoint& p : mapRoute->points)
            if (p.pos)
                pts.push_back(*p.pos);
        // The frame is fitted to the points that have a position; the renderer below still
        // receives the whole route, including points without one.
        const geo::MapFrame frame = geo::FitFrame(pts, size, 30);
        geo::MapRenderer renderer(geo::ProgramAtlas());
        geo::MapContent content;
        content.route = mapRoute.get();
        renderer.paint(painter, geo::AzimuthalProjection(frame.centre, frame.kmPerPixel, size), content, geo::MapLayers());
    });
    // front() and back() need at least one point, which LoadFlightLog checks before it calls. For
    // a route of one point both are the same, and FRDB2 and FRDB3 list the same runways.
    const nav::RoutePointReport& first = route.points.front();
    const nav::RoutePointReport& last = route.points.back();
    data.setDataset(QStringLiteral("FRDB2"), RunwaysDataset(db, first.punkt));
    data.setDataset(QStringLiteral("FRDB3"), RunwaysDataset(db, last.punkt));
    // P stands for the last point and V for the first, the reverse of the dataset order above.
    SetAirport(data, QStringLiteral("P"), last);
    SetAirport(data, QStringLiteral("V"), first);
    data.setVariable(QStringLiteral("Name"), route.name);
    data.setVariable(QStringLiteral("AP_V"), route.apV);
    data.setVariable(QStringLiteral("AP_P"), route.apP);
    data.setVariable(QStringLiteral("SO"), Opt(route.s));
    data.setVariable(QStringLiteral("Vilka"), Opt(route.vilka));
    data.setVariable(QStringLiteral("FL"), Opt(route.fl));
    for (const FlightLogLabel& label : kLabels)
        data.setVariable(QLatin1String(label.variable), Tr(label.phrase));
    return data;
}

FlightLogPrinting LoadFlightLog(const QSqlDatabase& db, qint64 routeCode, const QString& templatePath)
{
    FlightLogPrinting out;
    // Built once for the three handlers that use it. It names the standard template even when
    // `templatePath` leads to another file.
    const QString reportFailure = Tr(phrase::ErrorOfReportOpening) + u' ' + kFlightLogTemplate;
    std::optional<ReportTemplate> reportTemplate;
    try {
        reportTemplate = LoadTemplate(templatePath);
    } catch (const ReportError& e) {
        out.message = reportFailure;
        out.reason = e.message();
        return out;
    }

    std::optional<nav::RouteReport> route;
    try {
        route = nav::ReadRouteReport(db, routeCode);
    } catch (const db::SqlError& e) {
        out.message = Tr(phrase::ErrorQueryOpen) + QStringLiteral(" [QP]");
        out.reason = e.message();
        return out;
    } catch (const nav::StoredValueError& e) {
        out.message = Tr(phrase::ErrorQueryOpen) + QStringLiteral(" [QP]");
        out.reason = e.message();
        return out;
    }
    // An unset route means that the code was not found, an empty point list that the route exists
    // but has nothing to print. Both stop here, before FlightLogData takes the first and last
    // point.
    if (!route || route->points.empty()) {
        out.message = Tr(phrase::ErrorQueryOpen) + QStringLiteral(" [QP]");
        out.reason = route ? QStringLiteral("route %1 has no points").arg(routeCode)
                           : QStringLiteral("there is no route %1").arg(routeCode);
        return out;
    }

    try {
        ReportData data = FlightLogData(db, *route);
        // The check has to come before the moves in the next statement, which leave the local
        // template and data unusable.
        CheckReport(*reportTemplate, data);
        // Assigned last, so an exception from building or checking the data leaves `report` unset.
        // The document stays empty; PrepareFlightLog fills it.
        out.report = PreparedReport{std::move(*reportTemplate), std::move(data), Document()};
    } catch (const ReportError& e) {
        out.message = reportFailure;
        out.reason = e.message();
    } catch (const db::SqlError& e) {
        out.message = reportFailure;
        out.reason = e.message();
    }
    return out;
}

FlightLogPrinting PrepareFlightLog(const QSqlDatabase& db, qint64 routeCode, const QString& templatePath)
{
    FlightLogPrinting out = LoadFlightLog(db, routeCode, templatePath);
    // A failed load already carries its message and reason and is passed on unchanged.
    if (!out.report)
        return out;
    try {
        out.report->document = PrepareReport(out.report->reportTemplate, out.report->data);
    } catch (const ReportError& e) {
        // The load has set `report`, so it must be cleared here: otherwise a failed layout would
        // look like a finished printing without pages.
        out.report.reset();
        out.message = Tr(phrase::ErrorOfReportOpening) + u' ' + kFlightLogTemplate;
        out.reason = e.message();
    }
    return out;
}

}  // namespace arvel::report
