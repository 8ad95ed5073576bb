#pragma once
// Reader of Excel .xls files: the bare worksheet streams of Excel 2.1, 3.0 and 4.0 and the BIFF5/BIFF8
// workbooks stored in an OLE2 compound file. Only cell values are read (text, numbers, booleans,
// formula results), plus the number formats needed to tell dates from numbers.
//
// Every read is bounds-checked: a damaged file ends in a DbError naming the file, never a crash, and the
// memory used grows with the size of the file only.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

namespace engine {

// Text of a code page as a workbook or a Paradox table numbers it (see CodePages.h; one that cannot be
// converted is read as Windows-1252, which keeps ASCII intact).
QString decodeCodepage(const QByteArray& bytes, int codepage);

namespace biff {

struct Cell {
    enum Kind : quint8 { Number, Text, Bool, Error, EmptyText };
    quint32 row = 0;
    quint16 col = 0;
    Kind kind = Number;
    bool isDate = false;
    double number = 0; // Number (the date serial when isDate), Bool (0/1)
    QString text;      // Text
};

class Workbook {
public:
    // Reads the file; raises DbError when it cannot be opened or is not a readable .xls file.
    explicit Workbook(const QString& path);
    // Builds from bytes already in memory (path only names the file in messages).
    Workbook(const QString& path, const QByteArray& bytes);

    int biffVersion() const { return m_version; } // 2, 3, 4, 5 or 8
    bool singleSheet() const { return m_single; } // a bare worksheet file without a workbook
    bool dateMode1904() const { return m_1904; }
    QStringList sheetNames() const;                // worksheets only, in workbook order
    // The cells of a worksheet in record order (a later record for the same cell wins).
    std::vector<Cell> readSheet(int index) const;
    // Warnings of the read (a code page that cannot be converted), naming the file.
    const QStringList& warnings() const { return m_warnings; }

private:
    struct SheetRef {
        QString name;
        quint32 offset = 0;
    };
    void load(const QByteArray& fileBytes);
    void parseGlobals();
    void readCells(quint32 offset, bool wholeStream, std::vector<Cell>& out) const;
    [[noreturn]] void fail(const QString& what) const;

    QString m_path;
    QByteArray m_stream;
    int m_version = 0;
    bool m_single = false;
    bool m_1904 = false;
    int m_codepage = 1252;
    QStringList m_warnings;
    std::vector<SheetRef> m_sheets;
    std::vector<QString> m_sst;
    std::vector<int> m_xfFormat;   // number format index by XF index
    QHash<int, bool> m_formatIsDate; // number format index -> shows a date
    bool xfIsDate(int xf) const;
    bool formatIsDate(int format) const;
};
} // namespace biff
} // namespace engine
