/*
 * Writes the class-root entries that tie a file extension to a type name, and that type to its
 * description, open command and icon. CreateFileAssociation passes each text through
 * SetRegValueUnder to PutRegValue, which converts it to the requested registry type.
 */
#include "foundation/modFileAssociation.h"

using platform::RegRoot;

int PutRegValue(platform::Registry& reg, RegRoot root, const QString& key, const QString& name, int type,
                const QString& value)
{
    switch (type) {
    case 1: // REG_SZ, stored with its terminating NUL as the shell expects
        return reg.setString(root, key, name, value + QChar(0)) ? 1 : 0;
    case 4: { // REG_DWORD
        bool ok = false;
        const quint32 v = value.toUInt(&ok);
        // Text that is no unsigned 32-bit number, such as "abc", gives 0 before anything is
        // written.
        return ok && reg.setDword(root, key, name, v) ? 1 : 0;
    }
    default:
        return 0;
    }
}

bool CreateRegKey(platform::Registry& reg, const QString& subKey, RegRoot root) { return reg.createKey(root, subKey); }

bool SetRegValueUnder(platform::Registry& reg, const QString& subKey, const QString& name, const QString& value,
                      int type)
{
    return PutRegValue(reg, RegRoot::ClassesRoot, subKey, name, type, value) != 0;
}

bool CreateFileAssociation(platform::Registry& reg, const QString& typeName, const QString& extension,
                           const QString& description, const QString& programPath)
{
    bool ok = true;
    // The &= operator does not short-circuit, so a failed step makes the result false but the
    // remaining entries are still attempted.
    ok &= CreateRegKey(reg, "." + extension, RegRoot::ClassesRoot);
    ok &= SetRegValueUnder(reg, "." + extension, "", typeName, 1);
    ok &= CreateRegKey(reg, typeName + "\\shell\\open\\command", RegRoot::ClassesRoot);
    ok &= CreateRegKey(reg, typeName + "\\DefaultIcon", RegRoot::ClassesRoot);
    ok &= SetRegValueUnder(reg, typeName, "", description, 1);
    // The quotes keep a program or job path containing spaces together as one argument.
    ok &= SetRegValueUnder(reg, typeName + "\\shell\\open\\command", "", "\"" + programPath + "\" \"%1\"", 1);
    ok &= SetRegValueUnder(reg, typeName + "\\DefaultIcon", "", programPath, 1);
    return ok;
}
