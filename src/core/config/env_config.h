#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// The environment values of the ".env" file, read once at start-up.
//
// The file is read at run time from the first of these places that holds
// one (it is never compiled into the program, so no key ships inside it):
//   1. the file named by the process environment variable FENVARO_ENV_FILE;
//   2. ".env" beside the executable;
//   3. ".env" in the user's configuration folder (on Linux
//      ~/.config/Fenvaro/.env, on Windows %LOCALAPPDATA%\Fenvaro\.env).
// Tests load their own file or text.
class EnvConfig
{
public:
    /// The value of `key`, trimmed; `fallback` only when the environment is not
    /// loaded or has no such key. A key present with an empty value gives "".
    static QString get(const QString &key, const QString &fallback = QString());

    /// Loads the first ".env" of the places above. A missing or empty file
    /// gives an empty environment silently; any other failure is logged as
    /// "Warning: Could not load .env file: " and gives an empty environment.
    static void loadDefault();
    /// Loads one file (same rules as `loadDefault`).
    static void loadFile(const QString &path);
    /// Loads the environment from the text of a ".env" file.
    static void loadFromText(const QString &text);
    /// Whether an environment has been loaded.
    static bool isLoaded();
    /// The places searched by `loadDefault`, in order.
    static QStringList searchPaths();
    /// Forgets the loaded environment (tests).
    static void resetForTesting();

    /// Parses ".env" text: KEY=VALUE lines, "#" comments, an optional
    /// "export " prefix, and values in single or double quotes.
    static QHash<QString, QString> parse(const QString &text);
};
