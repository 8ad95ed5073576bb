#pragma once
// Errors carry the classic run-time error numbers because callers branch on them
// (3021 no current record, 3031 wrong password, 32755 cancelled, 482/484 printer, ...).
#include <QString>
#include <stdexcept>

class VbError : public std::runtime_error {
public:
    VbError(int number, const QString& description, const QString& source = {})
        : std::runtime_error(description.toStdString()), Number(number), Description(description), Source(source) {}
    int Number;
    QString Description;
    QString Source;
};

namespace VbErr {
enum : int {
    InvalidProcedureCall = 5,
    Overflow = 6,
    SubscriptOutOfRange = 9,
    TypeMismatch = 13,
    FileNotFound = 53,
    FileAlreadyOpen = 55,
    DiskFull = 61,
    PermissionDenied = 70,
    PathFileAccess = 75,
    PathNotFound = 76,
    ObjectNotSet = 91,
    InvalidPropertyValue = 380,
    PrinterError = 482,
    PrinterDriverError = 484,
    NoCurrentRecord = 3021,
    CannotOpenFile = 3024,
    InvalidPassword = 3031,
    ItemNotFound = 3265,
    Cancelled = 32755,
};
}

// Any failure as the run-time error the user is told about: a VbError as it is, anything else (a
// library's exception) as an invalid procedure call carrying its text.
inline VbError asVbError(const std::exception& failure)
{
    if (const auto* vb = dynamic_cast<const VbError*>(&failure)) return *vb;
    return VbError(VbErr::InvalidProcedureCall, QString::fromLocal8Bit(failure.what()));
}
