// arvel-demo: prepares a demo program folder for a first look at the desktop
// program (see tools/demofolder.h for what it holds).
//
//   arvel-demo [--dir FOLDER] [--data DATA] [--year YEAR]
//
// FOLDER: the program folder (default: the current folder). DATA: the folder
// holding ourairports/ and wmm/ (default: data/ beside this program). YEAR: decimal year of
// the declinations (default 2026.0). Files that exist are kept. Exit 0 on
// success, 1 with a message on stderr on failure.

#include "tools/demofolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>

#include <cstdio>

using namespace arvel::tools;

namespace {

constexpr const char* kUsage = "usage: arvel-demo [--dir FOLDER] [--data DATA] [--year YEAR]\n";

int Fail(const QString& text)
{
    std::fputs(qPrintable(QStringLiteral("arvel-demo: ") + text + u'\n'), stderr);
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    DemoOptions options;
    options.programFolder = QDir::currentPath();
    options.dataFolder = QCoreApplication::applicationDirPath() + QStringLiteral("/data");

    const QStringList args = app.arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (i + 1 >= args.size()) {
            std::fputs(kUsage, stderr);
            return Fail(QStringLiteral("'%1' needs a value or is unknown").arg(a));
        }
        const QString& value = args[++i];
        if (a == QLatin1String("--dir")) {
            options.programFolder = value;
        } else if (a == QLatin1String("--data")) {
            options.dataFolder = value;
        } else if (a == QLatin1String("--year")) {
            bool ok = false;
            options.declinationYear = value.toDouble(&ok);
            if (!ok)
                return Fail(QStringLiteral("bad year '%1'").arg(value));
        } else {
            std::fputs(kUsage, stderr);
            return Fail(QStringLiteral("unknown option '%1'").arg(a));
        }
    }

    const DemoResult result = BuildDemoFolder(options);
    for (const QString& path : result.created)
        std::fputs(qPrintable(QStringLiteral("created %1\n").arg(QDir::toNativeSeparators(path))), stdout);
    for (const QString& path : result.kept)
        std::fputs(qPrintable(QStringLiteral("kept    %1 (exists)\n").arg(QDir::toNativeSeparators(path))), stdout);
    if (!result.ok)
        return Fail(result.error);
    return 0;
}
