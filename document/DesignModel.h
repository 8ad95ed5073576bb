#pragma once
// The one envelope design held in memory: fixed arrays of object records (slot i of an array always
// belongs to control element i of the design window), the document-wide state, how the merge text file
// is read, and the job reader's scratch. The design window owns geometry and visibility; these records
// own everything else an object carries.
//
// Instance names equal their type names where the design has exactly one record of a kind
// (`PermitRecord`, `IndiciaRecord`, `SchemaRecord`, `DocumentState`); inside DesignModel and the classes
// derived from it, write the type as ::PermitRecord and so on.
#include "datasources/engine/Engine.h"

#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace design {
inline constexpr int TextBoxCount = 12;
inline constexpr int GraphicCount = 5;
inline constexpr int RotateTextCount = 5;
inline constexpr int BarcodeCount = 3;

// TextUnit::TYPE
inline constexpr int16_t UnitFixed = 0;
inline constexpr int16_t UnitField = 1;
inline constexpr int16_t UnitNewLine = 2;
inline constexpr int16_t UnitSeparator = 3;

// TextUnit::JUSTIFICATION
inline constexpr int16_t JustifyLeft = 0;
inline constexpr int16_t JustifyRight = 1;
inline constexpr int16_t JustifyCenter = 2;

// TextBoxRecord::BLANKLINE
inline constexpr int16_t BlankMoveUp = 0;
inline constexpr int16_t BlankMoveDown = 1;
inline constexpr int16_t BlankLeave = 2;

// TextBoxRecord::TYPE of a box the designer creates.
inline constexpr int16_t TextBoxTypeDesigned = 100;

inline constexpr const char* DefaultRotateFont = "Times New Roman";
inline constexpr int16_t DefaultRotateSize = 20;
inline constexpr float DefaultRotateAngle = 30.0f;
inline constexpr int16_t DefaultBarcodeSize = 12;
} // namespace design

// One run of a text box with its own font. A field unit holds "<<" name ">>", a line break CR LF.
struct TextUnit {
    QString TEXT;
    int16_t JUSTIFICATION = 0; // 0 left, 1 right, 2 centre
    double STARTPOINT = 0;     // unit index at insertion; saved with the job, read by nobody
    int16_t TYPE = 0;          // 0 fixed text, 1 field, 2 line break, 3 separator
    QString FONTNAME;
    bool FONTBOLD = false;
    bool FONTITALIC = false;
    int32_t FONTSIZE = 0; // whole points
    bool FONTSTRIKETHRU = false;
    bool FONTUNDERLINE = false;

    bool operator==(const TextUnit&) const = default;
};

struct TextBoxRecord {
    int16_t TYPE = 0;      // 100 for a designed box, 0 after clearing
    int16_t UPPERCASE = 0; // nonzero: merged values upper-cased
    int16_t BLANKLINE = 0; // 0 Move Up, 1 Move Down, 2 Leave Blank
    // Absent until the first unit is created after a reset; once created it never becomes empty
    // (removing the only unit leaves one blank unit).
    std::optional<std::vector<TextUnit>> Units;
};

struct BarcodeRecord {
    QString TEXT; // may hold "<<column>>" markers
    QString FONTNAME;
    bool CALCHECKDIGIT = false;
    int16_t FONTSIZE = 0;     // 12 after start-up and every document reset
    int16_t POSITION = 0;     // 0 Manual, 1 Above Address, 2 Below Address
    int16_t TEXTBOXINDEX = 0; // text box (0-11) the barcode sits above or below
};

struct RotateTextRecord {
    QString FONTNAME; // "Times New Roman" after start-up and every document reset
    int16_t FONTSIZE = 0;
    QString TEXT;
    float ANGLE = 0; // degrees
    bool FONTBOLD = false;
    bool FONTITALIC = false;
    bool FONTSTRIKETHRU = false;
    bool FONTUNDERLINE = false;
};

// The US permit imprint's lines; its font lives on the design window's permit control.
struct PermitRecord {
    QString MAILTYPE;
    QString PAID;
    QString MAILFROMZIP;
    QString CITYSTATE;
    QString PERMITNUMBER;
    QString PERMITTOP;
    QString PERMITBOTTOM;
};

struct IndiciaRecord {
    QString MAILTYPE;
    QString CPCNUMBER;
    QString LANGUAGE; // "EN" or "FR"; survives clearing the indicia
};

// How the merge text file is read.
struct SchemaRecord {
    int16_t DELIMITTYPE = 0; // 0 none, 1 tab, 2 fixed length, 3 DELIMITER, 4 CSV, 5 label format
    // Widths of n columns stored as n + 1 entries (one spare at the end that readers skip); absent or
    // empty describes no columns.
    std::optional<std::vector<int16_t>> COLWIDTH;
    QString DELIMITER;
    int16_t NUMCOLUMNS = 0; // never assigned; carried through job files
};

struct DocumentState {
    bool DocumentOpen = false;
    QString JobFileName;
    QString PauseColumn;
    QString PauseText;
    bool TemplateMode = false;
    bool HeaderRow = false;
    int32_t PaperSize = 0; // 256 = user-defined size
    int32_t PaperBin = 0;
    double PaperHeight = 0; // twips
    double PaperWidth = 0;  // twips
    int32_t PrintQuality = 0;
    int32_t Orientation = 0; // 1 portrait, 2 landscape
};

// The records of one design, copied whole when a design is set aside and put back.
struct DesignRecords {
    std::array<TextBoxRecord, design::TextBoxCount> TextBoxes;
    std::array<QString, design::GraphicCount> GraphicFiles;
    std::array<RotateTextRecord, design::RotateTextCount> RotateTexts;
    std::array<BarcodeRecord, design::BarcodeCount> Barcodes;
    ::PermitRecord PermitRecord;
    ::IndiciaRecord IndiciaRecord;
    ::SchemaRecord SchemaRecord;
    ::DocumentState DocumentState;
};

struct DesignModel : DesignRecords {
    // Job reader's scratch while a job file is read.
    std::unique_ptr<engine::Database> JobDatabase;
    QString JobTableName;
    std::array<bool, design::TextBoxCount> TextBoxActive{};
    std::array<bool, design::GraphicCount> GraphicActive{};
    std::array<bool, design::BarcodeCount> BarcodeActive{};
};
