#include "datasources/ConnectStrings.h"

namespace ConnectStrings {

namespace {

int lastSeparator(const QString& path) { return std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\')); }

MergeTarget inFolder(Kind kind, const QString& connect, const QString& path)
{
    return {kind, connect, FolderOf(path), BaseNameOf(path)};
}

} // namespace

QString OpenDialogFilter()
{
    return QStringLiteral(
        "All Data Files |*.xls;*.dbf;*.db;*.mdb;*.txt;*.csv|Dbase III (*.dbf)|*.dbf|Dbase VI (*.dbf)|*.dbf|"
        "Dbase 5.0 (*.dbf)|*.dbf|FoxPro 2.0 (*.dbf)|*.dbf|FoxPro 2.5 (*.dbf)|*.dbf|FoxPro 2.6 (*.dbf)|*.dbf|"
        "FoxPro 3.0 (*.dbf)|*.dbf|Paradox 3.X (*.db)|*.db|Paradox 4.X (*.db)|*.db|Paradox 5.X (*.db)|*.db|"
        "Access Files (*.mdb)|*.mdb|Excel 3.0 (*.xls)|*.xls|Excel 4.0 (*.xls)|*.xls|Excel 5.0 (*.xls)|*.xls|"
        "Text File (*.txt)|*.txt|");
}

QString FolderOf(const QString& path)
{
    const int s = lastSeparator(path);
    return s < 0 ? QString() : path.left(s);
}

QString FileNameOf(const QString& path) { return path.mid(lastSeparator(path) + 1); }

QString BaseNameOf(const QString& path)
{
    const QString name = FileNameOf(path);
    const int dot = name.indexOf(u'.');
    return dot < 0 ? name : name.left(dot);
}

std::optional<MergeTarget> ForFile(const QString& path, int filterIndex)
{
    switch (filterIndex) {
    case 2: return inFolder(Kind::Dbase, QStringLiteral("Dbase III;"), path);
    case 3: return inFolder(Kind::Dbase, QStringLiteral("Dbase IV;"), path);
    case 4: return inFolder(Kind::Dbase, QStringLiteral("Dbase 5.0;"), path);
    case 5: return inFolder(Kind::Dbase, QStringLiteral("FoxPro 2.0;"), path);
    case 6: return inFolder(Kind::Dbase, QStringLiteral("FoxPro 2.5;"), path);
    case 7: return inFolder(Kind::Dbase, QStringLiteral("FoxPro 2.6;"), path);
    case 8: return inFolder(Kind::Dbase, QStringLiteral("FoxPro 3.0;"), path);
    case 9: return inFolder(Kind::Paradox, QStringLiteral("Paradox 3.X;"), path);
    case 10: return inFolder(Kind::Paradox, QStringLiteral("Paradox 4.X;"), path);
    case 11: return inFolder(Kind::Paradox, QStringLiteral("Paradox 5.X;"), path);
    case 12: return MergeTarget{Kind::Access, QString(), path, QString()};
    case 13: return MergeTarget{Kind::Excel, QStringLiteral("Excel 3.0;IMEX=1;"), path, BaseNameOf(path)};
    case 14: return MergeTarget{Kind::Excel, QStringLiteral("Excel 4.0;IMEX=1;"), path, BaseNameOf(path)};
    case 15: return MergeTarget{Kind::ExcelWorkbook, QStringLiteral("Excel 5.0;IMEX=1;"), path, BaseNameOf(path)};
    case 16: return MergeTarget{Kind::Text, QStringLiteral("Text;"), FolderOf(path), FileNameOf(path)};
    default: break;
    }
    const QString ext = path.right(3).toLower();
    if (ext == QLatin1String("dbf")) return ForFile(path, 2);
    if (ext == QLatin1String(".db")) return ForFile(path, 9);
    if (ext == QLatin1String("mdb")) return ForFile(path, 12);
    if (ext == QLatin1String("xls")) return ForFile(path, 15);
    if (ext == QLatin1String("txt") || ext == QLatin1String("csv")) return ForFile(path, 16);
    return std::nullopt;
}

} // namespace ConnectStrings
