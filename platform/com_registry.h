// The component registry: where registered classes, interfaces and type libraries are written down, so
// that the program can create a control by its ProgID. Header-only: a server library writes its entries
// with it and the program reads them with it, without either linking the other.
//
// The registry is an INI file: $KOBU_REGISTRY when set, otherwise "registry.ini" in the program folder.
// Its keys follow the layout of the classes root:
//     <ProgID>/CLSID                      the class identifier
//     CLSID/<clsid>/ProgID, InprocServer32 (the server library's path), Control, MiscStatus,
//                  ToolboxBitmap32, TypeLib, Version, DefaultInterface, DefaultSourceInterface
//     Interface/<iid>/Name, TypeLib, Version, Dispatch
//     TypeLib/<libid>/<version>/Name, Locale, Flags, Path
// Identifiers are written in upper case without braces.
#pragma once

#include <QDir>
#include <QSettings>
#include <QString>
#include <QUuid>
#include <cstdint>
#include <optional>

namespace platform::com::registry {

inline QString file(const QString& programFolder) {
    const QString env = qEnvironmentVariable("KOBU_REGISTRY");
    if (!env.isEmpty()) return env;
    return QDir(programFolder).filePath(QStringLiteral("registry.ini"));
}

inline QString id(const QUuid& uuid) {
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

struct ClassEntry {
    QUuid clsid;
    QString progId;
    QString server;
    std::uint32_t miscStatus = 0;
    bool control = false;
    QString toolboxBitmap;
    QUuid typeLib;
    QString version;
    QUuid defaultInterface;
    QUuid defaultSourceInterface;
};

struct InterfaceEntry {
    QUuid iid;
    QString name;
    bool dispatch = false;
    QUuid typeLib;
    QString version;
};

struct TypeLibEntry {
    QUuid libid;
    QString name;
    QString version;
    int locale = 0;
    int flags = 0;
    QString path;
};

inline QString classKey(const QUuid& clsid) {
    return QStringLiteral("CLSID/") + id(clsid);
}
inline QString interfaceKey(const QUuid& iid) {
    return QStringLiteral("Interface/") + id(iid);
}
inline QString typeLibKey(const QUuid& libid) {
    return QStringLiteral("TypeLib/") + id(libid);
}

inline void writeClass(QSettings& reg, const ClassEntry& c) {
    reg.setValue(c.progId + QStringLiteral("/CLSID"), id(c.clsid));
    reg.beginGroup(classKey(c.clsid));
    reg.setValue(QStringLiteral("ProgID"), c.progId);
    reg.setValue(QStringLiteral("InprocServer32"), c.server);
    reg.setValue(QStringLiteral("Control"), c.control);
    reg.setValue(QStringLiteral("MiscStatus"), c.miscStatus);
    reg.setValue(QStringLiteral("ToolboxBitmap32"), c.toolboxBitmap);
    reg.setValue(QStringLiteral("TypeLib"), id(c.typeLib));
    reg.setValue(QStringLiteral("Version"), c.version);
    reg.setValue(QStringLiteral("DefaultInterface"), id(c.defaultInterface));
    reg.setValue(QStringLiteral("DefaultSourceInterface"), id(c.defaultSourceInterface));
    reg.endGroup();
}

inline void writeInterface(QSettings& reg, const InterfaceEntry& i) {
    reg.beginGroup(interfaceKey(i.iid));
    reg.setValue(QStringLiteral("Name"), i.name);
    reg.setValue(QStringLiteral("Dispatch"), i.dispatch);
    reg.setValue(QStringLiteral("TypeLib"), id(i.typeLib));
    reg.setValue(QStringLiteral("Version"), i.version);
    reg.endGroup();
}

inline void writeTypeLib(QSettings& reg, const TypeLibEntry& t) {
    reg.beginGroup(typeLibKey(t.libid) + u'/' + t.version);
    reg.setValue(QStringLiteral("Name"), t.name);
    reg.setValue(QStringLiteral("Locale"), t.locale);
    reg.setValue(QStringLiteral("Flags"), t.flags);
    reg.setValue(QStringLiteral("Path"), t.path);
    reg.endGroup();
}

// Removes a class's entries: its ProgID key only while it still names this class.
inline void removeClass(QSettings& reg, const QUuid& clsid, const QString& progId) {
    if (QUuid(reg.value(progId + QStringLiteral("/CLSID")).toString()) == clsid) reg.remove(progId);
    reg.remove(classKey(clsid));
}
inline void removeInterface(QSettings& reg, const QUuid& iid) {
    reg.remove(interfaceKey(iid));
}
inline void removeTypeLib(QSettings& reg, const QUuid& libid, const QString& version) {
    reg.remove(typeLibKey(libid) + u'/' + version);
    reg.beginGroup(typeLibKey(libid));
    const bool empty = reg.allKeys().isEmpty();
    reg.endGroup();
    if (empty) reg.remove(typeLibKey(libid));
}

// The class registered under a ProgID, if any.
inline std::optional<ClassEntry> findClass(QSettings& reg, const QString& progId) {
    const QUuid clsid(reg.value(progId + QStringLiteral("/CLSID")).toString());
    if (clsid.isNull()) return std::nullopt;
    reg.beginGroup(classKey(clsid));
    ClassEntry c;
    c.clsid = clsid;
    c.progId = reg.value(QStringLiteral("ProgID")).toString();
    c.server = reg.value(QStringLiteral("InprocServer32")).toString();
    c.control = reg.value(QStringLiteral("Control")).toBool();
    c.miscStatus = reg.value(QStringLiteral("MiscStatus")).toUInt();
    c.toolboxBitmap = reg.value(QStringLiteral("ToolboxBitmap32")).toString();
    c.typeLib = QUuid(reg.value(QStringLiteral("TypeLib")).toString());
    c.version = reg.value(QStringLiteral("Version")).toString();
    c.defaultInterface = QUuid(reg.value(QStringLiteral("DefaultInterface")).toString());
    c.defaultSourceInterface = QUuid(reg.value(QStringLiteral("DefaultSourceInterface")).toString());
    reg.endGroup();
    if (c.server.isEmpty()) return std::nullopt;
    return c;
}

} // namespace platform::com::registry
