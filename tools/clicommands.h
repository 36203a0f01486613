/*
 * Gives the command functions one common shape, the arguments as a list and an int as the result,
 * so that a single table of names can hold them.
 */
#pragma once

#include <QStringList>

// The commands of arvel-tool, one function each; arvel-tool.cpp maps names to them.
namespace arvel::cli {

int InitDb(const QStringList& args);
int Leg(const QStringList& args);
int MagDec(const QStringList& args);
int Calc(const QStringList& args);
int PrintLog(const QStringList& args);
int BeaconsInRange(const QStringList& args);
int Runways(const QStringList& args);
int MO(const QStringList& args);
int ImportPln(const QStringList& args);
int ImportPlan(const QStringList& args);
int ImportRoute(const QStringList& args);
int ExportPln(const QStringList& args);
int ExportXml(const QStringList& args);
int ExportQ40(const QStringList& args);
int ExportNa(const QStringList& args);
int ImportWorld(const QStringList& args);
int MakeMagDec(const QStringList& args);
// Accepts either no argument or exactly one, --dry-run, which plans and counts without applying.
int RefreshDeclinations(const QStringList& args);
int Map(const QStringList& args);

}  // namespace arvel::cli
