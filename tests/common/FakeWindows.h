/*
 * Stands in for the main window, the design window, the object editors and printing with plain
 * in-memory state. Mutating calls are mostly logged first and then stored or counted, while the
 * const getters answer from that state and leave no trace in the log. Tests prepare answers by
 * assigning the public fields, and the std::function hooks, empty by default, run after their call
 * has been recorded, so a hook sees a log that already contains it. Each fake keeps its own list,
 * so order between fakes is not recorded; only the printing fake can also write to a list shared
 * by the caller.
 */
#pragma once
// Recording stand-ins for the windows and services above the document layer. Every call is appended to
// `calls` as "name(args)"; geometry, visibility, captions, status panels and the text boxes' content are
// stored so that tests can read back what the code under test left behind. Header-only, so the shared
// test main needs no library beyond the platform.
#include "foundation/WindowInterfaces.h"

#include <QStringList>
#include <algorithm>
#include <QTextBlock>
#include <QTextDocument>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <utility>

namespace fakes {

// The names equal the enumerators letter for letter, because tests compare whole log lines such as
// "eraseObject(pBarcode,1)"; renaming one here changes those lines.
inline QString kindName(ControlKind kind)
{
    switch (kind) {
    case ControlKind::rtBox: return QStringLiteral("rtBox");
    case ControlKind::rtGraphic: return QStringLiteral("rtGraphic");
    case ControlKind::pbGraphic: return QStringLiteral("pbGraphic");
    case ControlKind::pBarcode: return QStringLiteral("pBarcode");
    case ControlKind::pbRotateText: return QStringLiteral("pbRotateText");
    case ControlKind::pbPermit: return QStringLiteral("pbPermit");
    case ControlKind::pbIndicia: return QStringLiteral("pbIndicia");
    case ControlKind::picCluster: return QStringLiteral("picCluster");
    }
    // Reached only by a value outside the listed enumerators; the kind then shows as nothing in
    // the log, as in "eraseObject(,0)".
    return {};
}

// The plain text of a rich text box as the original control gave it: paragraphs joined by CR LF.
inline QString crlfText(const QTextDocument& doc)
{
    // The separator goes between paragraphs only, with none after the last: "A" and "B" give
    // "A\r\nB". Offsets therefore differ from document positions, since each break counts two
    // characters here and one in the document: B is at 3 in this text but at position 2 there.
    QStringList blocks;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) blocks << b.text();
    return blocks.join(QStringLiteral("\r\n"));
}

class FakeMainWindow : public IMainWindow {
public:
    QStringList calls;
    QString caption;
    int mousePointer = 0;
    // Keeps every pointer set, repeats included, so a test can see one that was set and later put
    // back; mousePointer holds just the last.
    std::vector<int> pointerHistory;
    std::map<QString, QString> panels;
    FontAttributes font; // the font dialog's current font
    // openDB: the answer, and an optional hook that runs instead (it may change path and flag).
    bool openDBResult = true;
    std::function<bool(QString&, bool&)> onOpenDB;
    std::vector<std::pair<QString, bool>> openDBCalls;
    int viewDatabaseCount = 0, searchCount = 0, inchCount = 0, millimeterCount = 0, centimeterCount = 0;
    int languageCount = 0;

    QString Caption() const override { return caption; }
    void setCaption(const QString& c) override
    {
        calls << QStringLiteral("setCaption(%1)").arg(c);
        caption = c;
    }
    void setMousePointer(int pointer) override
    {
        calls << QStringLiteral("setMousePointer(%1)").arg(pointer);
        mousePointer = pointer;
        pointerHistory.push_back(pointer);
    }
    void setStatusPanel(const QString& key, const QString& text) override
    {
        // Both strings go in through one arg call, so a "%2" inside the key stays as text and is
        // not replaced.
        calls << QStringLiteral("setStatusPanel(%1,%2)").arg(key, text);
        panels[key] = text;
    }
    QString statusPanel(const QString& key) const override
    {
        // Looks up with find because operator[] would insert an entry and cannot be used in a
        // const method; a panel that was never set reads as a null string.
        auto it = panels.find(key);
        return it == panels.end() ? QString() : it->second;
    }
    FontAttributes currentFont() const override { return font; }
    void mnuViewDatabase_Click() override
    {
        calls << QStringLiteral("mnuViewDatabase_Click()");
        ++viewDatabaseCount;
    }
    void mnuSearch2() override
    {
        calls << QStringLiteral("mnuSearch2()");
        ++searchCount;
    }
    bool openDB(QString& path, bool& headerRow) override
    {
        calls << QStringLiteral("openDB(%1,%2)").arg(path).arg(headerRow);
        // Recorded before the hook runs, so both records hold the path and flag as passed in, even
        // when the hook changes them. The flag is logged as 1 or 0.
        openDBCalls.emplace_back(path, headerRow);
        return onOpenDB ? onOpenDB(path, headerRow) : openDBResult;
    }
    QString StripFileName(const QString& path) override
    {
        calls << QStringLiteral("StripFileName(%1)").arg(path);
        // The later of the two separators wins, so mixed paths work: in "C:\data/list.txt" they
        // are at 2 and 7, and the result is "C:\data". The separator itself is dropped, and a path
        // without one gives an empty string.
        const int cut = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
        return cut < 0 ? QString() : path.left(cut);
    }
    void mnuInch_Click() override
    {
        calls << QStringLiteral("mnuInch_Click()");
        ++inchCount;
    }
    void mnuMillimeter_Click() override
    {
        calls << QStringLiteral("mnuMillimeter_Click()");
        ++millimeterCount;
    }
    void mnuCentimeter_Click() override
    {
        calls << QStringLiteral("mnuCentimeter_Click()");
        ++centimeterCount;
    }
    void set_language() override
    {
        calls << QStringLiteral("set_language()");
        ++languageCount;
    }
};

// Two kinds of storage behave differently on an unknown index. Geometry, visibility and erase
// counts live in maps that accept any kind and index, while text boxes, graphic texts, pictures
// and fonts live in fixed arrays read with at(), which throws std::out_of_range.
class FakeDesignWindow : public IDesignWindow {
public:
    struct RtBox {
        std::shared_ptr<QTextDocument> document = std::make_shared<QTextDocument>();
        QString plainText; // CR LF between paragraphs
        int selStart = 0;
        int selLength = 0;
        // Counts setRtBoxDocument calls; clearing the box does not reset it.
        int documentsSet = 0;
    };

    QStringList calls;
    bool visible = false;
    int scaleMode = 5;
    double picture1Width = 9.5;    // a No. 10 envelope, inches
    double picture1Height = 4.125;
    // With 1440 twips to the inch, 720 twips times this give 0.5. Nothing here ties it to
    // scaleMode or the picture size, so a test that switches units sets them all itself.
    float convert = 1.0f / 1440.0f; // inches
    int clusterIndex = 0;
    QString recNum;
    std::map<std::pair<int, int>, ObjectRect> geometries;
    std::map<std::pair<int, int>, bool> visibility;
    std::map<std::pair<int, int>, int> erased; // erase count per control
    std::array<RtBox, 12> rtBoxes;
    std::array<GraphicTextProps, 5> graphicTexts;
    std::array<QString, 5> pictures; // loaded picture path; empty = no picture
    QStringList unloadablePictures;  // loadPicture fails for these paths
    FontAttributes permit;
    // Independent of pictures: loading or clearing a path leaves these images alone, so a test
    // that needs pixels assigns them itself.
    std::array<QImage, 5> pictureImages; // what pictureImage gives
    std::array<FontAttributes, 3> barcodeFonts;
    FontAttributes indicia;
    int hideHandlesCount = 0, displayCount = 0, languageCount = 0, focusCount = 0;
    std::function<void()> onDisplayDocument;

    // Kind and index together identify a control, so text box 2 and barcode 2 have separate
    // entries in the three maps.
    static std::pair<int, int> key(ControlKind kind, int index) { return {static_cast<int>(kind), index}; }

    bool Visible() const override { return visible; }
    void setVisible(bool v) override
    {
        calls << QStringLiteral("setVisible(%1)").arg(v);
        visible = v;
    }
    int ScaleMode() const override { return scaleMode; }
    double Picture1Width() const override { return picture1Width; }
    double Picture1Height() const override { return picture1Height; }
    float Convert() const override { return convert; }

    ObjectRect geometry(ControlKind kind, int index) const override
    {
        auto it = geometries.find(key(kind, index));
        // A control that was never placed gives a default rectangle, the same as one placed there
        // explicitly; look in geometries to tell them apart.
        return it == geometries.end() ? ObjectRect{} : it->second;
    }
    void setGeometry(ControlKind kind, int index, const ObjectRect& r) override
    {
        calls << QStringLiteral("setGeometry(%1,%2)").arg(kindName(kind)).arg(index);
        geometries[key(kind, index)] = r;
    }
    bool isObjectVisible(ControlKind kind, int index) const override
    {
        auto it = visibility.find(key(kind, index));
        // A control counts as hidden until it has been shown.
        return it != visibility.end() && it->second;
    }
    void setObjectVisible(ControlKind kind, int index, bool v) override
    {
        calls << QStringLiteral("setObjectVisible(%1,%2,%3)").arg(kindName(kind)).arg(index).arg(v);
        visibility[key(kind, index)] = v;
    }
    void eraseObject(ControlKind kind, int index) override
    {
        calls << QStringLiteral("eraseObject(%1,%2)").arg(kindName(kind)).arg(index);
        // The first erase creates the entry at zero and then counts it. Visibility and geometry
        // stay as they were.
        ++erased[key(kind, index)];
    }
    int eraseCount(ControlKind kind, int index) const
    {
        auto it = erased.find(key(kind, index));
        return it == erased.end() ? 0 : it->second;
    }

    void setRtBoxDocument(int index, const QTextDocument& doc) override
    {
        calls << QStringLiteral("setRtBoxDocument(%1)").arg(index);
        RtBox& box = rtBoxes.at(index);
        // The box owns a clone, so later edits to the caller's document do not reach it. The
        // selection is kept, unlike in clearRtBox.
        box.document.reset(doc.clone());
        box.plainText = crlfText(doc);
        ++box.documentsSet;
    }
    void clearRtBox(int index) override
    {
        calls << QStringLiteral("clearRtBox(%1)").arg(index);
        RtBox& box = rtBoxes.at(index);
        // A new document replaces the old one instead of emptying it, so a test still holding the
        // earlier shared pointer keeps its content.
        box.document = std::make_shared<QTextDocument>();
        box.plainText.clear();
        box.selStart = box.selLength = 0;
    }
    QString rtBoxPlainText(int index) const override { return rtBoxes.at(index).plainText; }
    int rtBoxSelStart(int index) const override { return rtBoxes.at(index).selStart; }
    int rtBoxSelLength(int index) const override { return rtBoxes.at(index).selLength; }
    void setRtBoxSelection(int index, int start, int length) override
    {
        calls << QStringLiteral("setRtBoxSelection(%1,%2,%3)").arg(index).arg(start).arg(length);
        // Stored as given, without clamping to the length of the text.
        rtBoxes.at(index).selStart = start;
        rtBoxes.at(index).selLength = length;
    }
    // Test helper: give a box a plain text without going through a document.
    void setPlainText(int index, const QString& crlf) { rtBoxes.at(index).plainText = crlf; }

    GraphicTextProps graphicText(int index) const override { return graphicTexts.at(index); }
    void setGraphicText(int index, const GraphicTextProps& props) override
    {
        calls << QStringLiteral("setGraphicText(%1,%2)").arg(index).arg(props.Text);
        graphicTexts.at(index) = props;
    }
    bool hasPicture(int index) const override { return !pictures.at(index).isEmpty(); }
    bool loadPicture(int index, const QString& path) override
    {
        calls << QStringLiteral("loadPicture(%1,%2)").arg(index).arg(path);
        // A refused load keeps the earlier picture: with "a.png" in slot 1, loading an empty path
        // returns false and hasPicture(1) stays true. The disk is not consulted, so any other path
        // succeeds.
        if (path.isEmpty() || unloadablePictures.contains(path)) return false;
        pictures.at(index) = path;
        return true;
    }
    void clearPicture(int index) override
    {
        calls << QStringLiteral("clearPicture(%1)").arg(index);
        pictures.at(index).clear();
    }
    FontAttributes permitFont() const override { return permit; }
    QImage pictureImage(int index) const override { return pictureImages.at(index); }
    FontAttributes barcodeFont(int index) const override { return barcodeFonts.at(index); }
    FontAttributes indiciaFont() const override { return indicia; }
    void setPermitFont(const FontAttributes& font) override
    {
        calls << QStringLiteral("setPermitFont(%1,%2)").arg(font.FontName).arg(font.FontSize);
        permit = font;
    }

    int ClusterIndex() const override { return clusterIndex; }
    QString txtRecNum() const override { return recNum; }
    void setTxtRecNum(const QString& caption) override
    {
        calls << QStringLiteral("setTxtRecNum(%1)").arg(caption);
        recNum = caption;
    }
    void HideHandles() override
    {
        calls << QStringLiteral("HideHandles()");
        ++hideHandlesCount;
    }
    void displayDocument() override
    {
        calls << QStringLiteral("displayDocument()");
        ++displayCount;
        // Called after the count is raised, so on the first display the hook reads displayCount as
        // 1.
        if (onDisplayDocument) onDisplayDocument();
    }
    void set_language() override
    {
        calls << QStringLiteral("set_language()");
        ++languageCount;
    }
    void setFocus() override
    {
        calls << QStringLiteral("setFocus()");
        ++focusCount;
    }
};

class FakeObjectEditors : public IObjectEditors {
public:
    QStringList calls;
    int installFontsCount = 0, drawPermitCount = 0;
    // Barcode indexes in call order, repeats included.
    std::vector<int> displayedBarcodes;

    void InstallBarcodeFonts() override
    {
        calls << QStringLiteral("InstallBarcodeFonts()");
        ++installFontsCount;
    }
    void DrawPermit() override
    {
        calls << QStringLiteral("DrawPermit()");
        ++drawPermitCount;
    }
    void doDisplay(int barcodeIndex) override
    {
        calls << QStringLiteral("doDisplay(%1)").arg(barcodeIndex);
        displayedBarcodes.push_back(barcodeIndex);
    }
};

class FakePrinting : public IPrinting {
public:
    QStringList calls;
    // Not owned: the list must outlive this object's calls or be set back to null. Pointing it at
    // another fake's calls gives one sequence across both.
    QStringList* journal = nullptr; // a caller's list that receives the calls as well, in order
    bool printers = false;
    bool runAvailable = false;
    QStringList defFilesRead;
    int applyEnvelopeSizeCount = 0;
    std::function<void(const QString&)> onReadDefFile; // may raise, as a failing read does
    std::function<void()> onStartPrint;
    std::vector<PrintRunRequest> runs;

    void note(const QString& call)
    {
        calls << call;
        if (journal) *journal << call;
    }
    bool printersInstalled() const override { return printers; }
    void ReadDefFile(const QString& path) override
    {
        note(QStringLiteral("ReadDefFile(%1)").arg(path));
        defFilesRead << path;
        // Last on purpose: when the hook throws, the attempt is already in the log and in
        // defFilesRead.
        if (onReadDefFile) onReadDefFile(path);
    }
    void ApplyEnvelopeSize(bool Restack) override
    {
        note(QStringLiteral("ApplyEnvelopeSize(%1)").arg(Restack));
        ++applyEnvelopeSizeCount;
    }
    bool printRunAvailable() const override { return runAvailable; }
    void startPrint() override
    {
        // Logged without parentheses, as is unloadPrintDialog, so expected lines must be written
        // the same way.
        note(QStringLiteral("startPrint"));
        if (onStartPrint) onStartPrint();
    }
    void unloadPrintDialog() override { note(QStringLiteral("unloadPrintDialog")); }
    // Leaves no line in calls or the journal; the evidence is the copy in runs. The caller's
    // request comes back unchanged.
    void setPrinterOptions(PrintRunRequest& request) override { runs.push_back(request); }
};

} // namespace fakes
