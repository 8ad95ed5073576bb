#pragma once
// The layout of a fixed-length text file, without widgets: the proposal from samples of the file,
// the separator list (1-based columns at which fields begin, the last one past the record's end),
// the ruler preview, the field grid and the edits of one field's start, end or length.
//
// A field ends at a run of two or more blanks; a column is proposed when more than five sampled
// lines agree on it.
#include "datasources/engine/SchemaIni.h"
#include "foundation/Errors.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

class clsResources;

class FixedLengthLayout {
public:
    static constexpr int SampleRows = 50;
    static constexpr int MaxCandidates = 200;
    static constexpr int PreviewLines = 51;
    static constexpr int ShownLines = 25;
    static constexpr int MaxRecordLength = 32766; // a column must fit 16 bits

    // The candidate columns of one sample line: the column after each run of two or more blanks.
    static std::vector<int> Candidates(const QString& line);

    // Detection: Process, Compare, LoadSampleLines. The file is read through seeks and bounded line
    // reads, so a large file costs no more than its first lines and the sampled ones. Raises VbError
    // for a file that cannot be laid out (empty, or lines longer than MaxRecordLength).
    // characterSet: the file's schema.ini CharacterSet, if any; the text is decoded as the text driver
    // decodes it.
    void Detect(QIODevice& file, const QString& characterSet = {});
    void Detect(const QByteArray& file, const QString& characterSet = {});
    void Process(QIODevice& file);
    std::vector<int> Compare(); // the proposal; also written over sample row 1
    void LoadSampleLines(QIODevice& file);
    // Fills the separator list from the proposal and the record length.
    void FillFromProposal();

    // State.
    int recordLength = 0;
    std::array<QString, PreviewLines> previewLines;
    std::array<std::array<qint16, MaxCandidates + 1>, SampleRows + 1> samples{};
    QStringList separators; // right-aligned in 10 characters, sorted as text
    int selected = -1;      // the separator list's selected entry
    int currentField = 1;

    // Separator list.
    static QString Entry(int column); // right-aligned in 10
    int count() const { return separators.size(); }
    int Val(int index) const; // 0 for an index outside the list
    void AddEntry(int column);
    void RemoveEntry(int index);
    // Finds a separator by its text (blanks trimmed), never entry 0; removes it when asked.
    bool FindSeparator(const QString& text, bool remove);

    // Preview.
    struct Run {
        QString text;
        bool bar = false;
    };
    using Row = std::vector<Run>;
    Row RulerRow() const;
    std::vector<Row> PreviewRows() const; // ruler, then preview lines 0..24
    QString RulerText() const;             // the ruler row as plain text
    QString BuildRtf() const;              // the rich text the preview is made of
    static QString RtfEscape(const QString& text);

    // Field grid: row r (1-based) = field r.
    struct FieldRow {
        QString name;
        int start = 0, end = 0, length = 0;
    };
    std::vector<FieldRow> FieldGrid() const;
    void SelectField(int row); // a click on grid row r

    // A click in the ruler at caret offset p (0-based): removes the separator there or adds one.
    // Returns whether the list changed.
    bool ToggleAt(int p);

    // Checks and edits. A refusal is returned as message and title (empty message: accepted) with the
    // text to put back into the box.
    struct Outcome {
        bool changed = false;
        QString message;
        QString title;
        QString restore;
        int icon = 0; // the message box's icon code
        bool refused() const { return !message.isEmpty(); }
    };
    // allowOne: the End and Length boxes accept 1, the Start box and Create do not.
    Outcome checkValidEntry(const clsResources& res, const QString& text, bool allowOne) const;
    Outcome modifyStart(const clsResources& res, const QString& text);
    Outcome modifyEnd(const clsResources& res, const QString& text);
    Outcome modifyLength(const clsResources& res, const QString& text);
    Outcome Create(const clsResources& res, const QString& text);

    // Templates: one column per line, CR LF after each.
    QByteArray TemplateText() const;
    // Replaces the list by the template's columns. Blank lines and lines that are not a whole column
    // number are skipped. A column past the record's end, or a template with no column at all,
    // refuses the template and puts the detected layout back.
    Outcome LoadTemplate(const clsResources& res, const QByteArray& bytes);

private:
    void replaceEntry(int index, int value);
    std::vector<int> m_proposal;
    engine::TextDecoding m_decoding; // of the file being laid out
};
