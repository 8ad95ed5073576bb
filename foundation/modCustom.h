#pragma once
// Product constants.
#include <QString>

inline QString AppName() { return QStringLiteral("Morvelant"); }
inline QString JobFileExt() { return QStringLiteral(".") + QStringLiteral("mvl"); }
// Appended to the program folder by every window's load to set its icon.
inline QString AppIconFile() { return QStringLiteral("/Morvelant.ico"); }
