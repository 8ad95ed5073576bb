#pragma once
// Product constants.
#include <QString>

inline QString AppName() { return QStringLiteral("Morvelant"); }
inline QString JobFileExt() { return QStringLiteral(".") + QStringLiteral("mvl"); }
// Appended to the program folder by every window's load to set its icon.
inline QString AppIconFile() { return QStringLiteral("/Morvelant.ico"); }

// The vendor's web servers: base URL "http://" & host & "/". The build sets the host names.
inline QString UpdateServer1() { return QStringLiteral("http://") + QStringLiteral(MORVELANT_UPDATE_HOST_1) + QStringLiteral("/"); }
inline QString UpdateServer2() { return QStringLiteral("http://") + QStringLiteral(MORVELANT_UPDATE_HOST_2) + QStringLiteral("/"); }
