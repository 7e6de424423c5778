/*
 * Compares the variable exactly on each call, so "true" gives false.
 */
#include "config/dev_tools.h"

#include <QString>
#include <QtGlobal>

bool devToolsEnabled() { return qEnvironmentVariable("MOVARA_DEV_TOOLS") == QLatin1String("1"); }
