/*
 * Defines the logging categories that the header declares; the strings are the names that Qt's
 * logging filter rules match.
 */
#include "core/logging.h"

Q_LOGGING_CATEGORY(lcApp, "fenvaro.app")
Q_LOGGING_CATEGORY(lcDb, "fenvaro.db")
Q_LOGGING_CATEGORY(lcPb, "fenvaro.pocketbase")
Q_LOGGING_CATEGORY(lcAuth, "fenvaro.auth")
Q_LOGGING_CATEGORY(lcSync, "fenvaro.sync")
Q_LOGGING_CATEGORY(lcRealtime, "fenvaro.realtime")
Q_LOGGING_CATEGORY(lcAi, "fenvaro.ai")
Q_LOGGING_CATEGORY(lcNotify, "fenvaro.notify")
Q_LOGGING_CATEGORY(lcUi, "fenvaro.ui")
