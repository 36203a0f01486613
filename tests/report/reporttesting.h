#pragma once

// Small helpers for the report tests: templates written inline, the texts
// of prepared pages, and the poppler tools that read PDF files back.

#include "report/reportlayout.h"
#include "report/reporttemplate.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <optional>

namespace arvel::test {

// A template of `bands` on a page of `page` attributes.
inline report::ReportTemplate Template(const QString& bands,
                                       const QString& page = QStringLiteral(
                                           "size=\"A4\" left=\"10\" right=\"10\" top=\"10\" bottom=\"10\""))
{
    return report::ParseTemplate(QStringLiteral("<report version=\"1\" name=\"test\"><page %1/>%2</report>")
                                     .arg(page, bands)
                                     .toUtf8());
}

// The texts of a page in painting order.
inline QStringList Texts(const report::DocPage& page)
{
    QStringList out;
    for (const report::DocItem& item : page.items) {
        if (item.kind == report::DocItem::Kind::Text)
            out << item.text;
    }
    return out;
}

// The text item whose box holds the point (mm), or none.
inline std::optional<report::DocItem> TextAt(const report::DocPage& page, double x, double y)
{
    for (const report::DocItem& item : page.items) {
        if (item.kind == report::DocItem::Kind::Text && item.rect.adjusted(-0.6, 0, 0.6, 0).contains(x, y))
            return item;
    }
    return std::nullopt;
}

inline QString TextAtOrEmpty(const report::DocPage& page, double x, double y)
{
    const std::optional<report::DocItem> item = TextAt(page, x, y);
    return item ? item->text : QString();
}

// Runs a poppler tool (pdftotext, pdfinfo); the tests that need one skip without it.
inline bool HavePoppler()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()
           && !QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty();
}

inline QString RunPoppler(const QString& tool, const QStringList& args)
{
    QProcess p;
    p.start(tool, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline QString PdfText(const QString& pdf, bool layout = false)
{
    QStringList args;
    if (layout)
        args << QStringLiteral("-layout");
    return RunPoppler(QStringLiteral("pdftotext"), args << pdf << QStringLiteral("-"));
}

inline int PdfPages(const QString& pdf)
{
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(RunPoppler(QStringLiteral("pdfinfo"), {pdf}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// "841.89 x 595.276 pts (A4)"
inline QString PdfPageSize(const QString& pdf)
{
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Page size:\\s+([^\\n]+)")).match(RunPoppler(QStringLiteral("pdfinfo"), {pdf}));
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

}  // namespace arvel::test
