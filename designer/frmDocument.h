#pragma once
// The design window: the envelope face `Picture1` with every design-object control made once, the
// rulers, the record counter and navigation buttons, the position panel and the scroll bars.
//
// Every position is kept in twips as a double and shown in the design unit (the window's ScaleMode);
// pixels are only what the widgets are laid out at, from the screen scale. Nothing is read back from
// integer widget geometry.
#include "designer/DesignMath.h"
#include "designer/DrawingSurface.h"
#include "render/IndiciaRenderer.h"
#include "render/ObjectRenderers.h"
#include "render/TextBoxLayout.h"
#include "foundation/WindowInterfaces.h"

#include <QImage>
#include <QRegion>
#include <QTextEdit>
#include <QWidget>
#include <array>
#include <functional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QFrame;
struct AppState;
namespace engine {
class Recordset;
}

// A rich text box on the page; geometry in twips within its container.
class RichTextBox : public QTextEdit {
    Q_OBJECT
public:
    explicit RichTextBox(QWidget* parent, double dpi);
    void setTwipsGeometry(double left, double top, double width, double height);
    double leftTwips() const { return m_left; }
    double topTwips() const { return m_top; }
    double widthTwips() const { return m_width; }
    double heightTwips() const { return m_height; }
    void setBackColor(const QColor& color);
    QColor backColor() const { return m_back; }
    void setDpi(double dpi);
    // A text box showing a record shows the lines as the paper carries them, drawn by `drawFace` into
    // the box whenever `faceShown` says so; the document stays beneath for the caret and the text
    // commands. Unset (graphic text, the template view): the document is shown.
    std::function<bool()> faceShown;
    std::function<void(IDrawingTarget& target)> drawFace;
    bool showsFace() const { return faceShown && drawFace && faceShown(); }
    // What the box shows while showsFace(), at its size and resolution.
    QImage faceImage() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_dpi;
    double m_left = 0, m_top = 0, m_width = 0, m_height = 0;
    QColor m_back = Qt::white;
};

// What the window calls in the document model, the object renderers and the main window. Unset entries
// fall back to the shared services (the document model's MergeRTF, AppState's object editors and
// printing) or to the window's own behaviour (visibility tests, clearing its controls), else do nothing.
struct DesignServices {
    std::function<void(int box, bool merge)> MergeRTF;
    std::function<void(int index)> doDisplay;       // barcode into pBarcode(index)
    std::function<void(int index)> DrawRotatedText; // into pbRotateText(index)
    std::function<void()> DrawPermit;
    std::function<void()> DrawIndicia;
    std::function<bool()> saveJob; // the main window's Save Job: False when cancelled or failed
    std::function<void()> ClearDocument;
    // After the close's Yes or No: the program as New Job leaves it (clears the design and the source,
    // resets the status bar, the caption and the job name). Unset: ClearDocument.
    std::function<void()> resetToNewJob;
    std::function<bool()> DocumentHasObjects;
    std::function<void()> unloadViewDatabase;
    std::function<void()> showGoto; // the main window's Go To command
    // Opens a pop-up menu of the main window at the pointer, by its name ("mnuTextPopup", "mnuLayout",
    // ...). The main window prepares the text box pop-up's items from the window's view.
    std::function<void(const QString& menu)> PopupMenu;
    // The permit and indicia dialogs, shown modally; unset while the program has none.
    std::function<void()> showPermit;
    std::function<void()> showIndicia;
};

// The design window's own drag: the press that starts it grabs the mouse, an outline of the object's
// rectangle follows the pointer, and the release drops on whatever control lies under the pointer.
struct CanvasDrag {
    bool active = false;
    QWidget* grabber = nullptr;
    double width = 0, height = 0; // the dragged object's size, design unit
};

class frmDocument : public QWidget, public IDesignWindow {
    Q_OBJECT
public:
    explicit frmDocument(AppState& ctx, QWidget* parent = nullptr, double dpi = 0);
    ~frmDocument() override;

    DesignServices services;

signals:
    // After every redraw: the record shown, the view or the open data may have changed since the last.
    void displayed();

public:
    // ---- controls -------------------------------------------------------------------------------
    PictureSurface* Picture1 = nullptr;
    RichTextBox* rtBox(int i) const { return m_rtBox.at(i); }
    PictureSurface* pbGraphic(int i) const { return m_pbGraphic.at(i); }
    RichTextBox* rtGraphic(int i) const { return m_rtGraphic.at(i); }
    PictureSurface* pbRotateText(int i) const { return m_pbRotateText.at(i); }
    PictureSurface* pBarcode(int i) const { return m_pBarcode.at(i); }
    PictureSurface* pbPermit = nullptr;
    PictureSurface* pbIndicia = nullptr;
    PictureSurface* picCluster(int i) const { return m_picCluster.at(i); }
    PictureSurface* picNonePrintable(int i) const { return m_picNonePrintable.at(i); }
    PictureSurface* picHandle(int i) const { return m_picHandle.at(i); }
    PictureSurface* picLine(int i) const { return m_picLine.at(i); }
    PictureSurface* picTopBox = nullptr;
    PictureSurface* picRightBox = nullptr;
    PictureSurface* picBottomBox = nullptr;
    PictureSurface* picLeftBox = nullptr;
    PictureSurface* picRulerHorizontal = nullptr;
    PictureSurface* picRulerVertical = nullptr;
    QWidget* picTopMargin = nullptr;
    QLabel* txtRecNumLabel = nullptr; // the record counter `txtRecNum` (its caption: txtRecNum())
    QPushButton* printCurrentRecord = nullptr;
    QFrame* Shape1 = nullptr;
    QWidget* Picture2 = nullptr;
    QLineEdit* txtLeft = nullptr;
    QLineEdit* txtTop = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* lblUnits = nullptr;
    QPushButton* cmdMoveFirst = nullptr;
    QPushButton* cmdMovePrev = nullptr;
    QPushButton* cmdMoveNext = nullptr;
    QPushButton* cmdMoveLast = nullptr;
    QPushButton* cmdMovePrevious5Percent = nullptr;
    QPushButton* cmdAdvance5Percent = nullptr;
    QScrollBar* HScroll1 = nullptr;
    QScrollBar* VScroll1 = nullptr;

    // ---- selection and drawing state ----------------------------------------------------------------
    float SelectedKind = 0;
    qint16 GraphicIndex = 0;
    qint16 TextBoxIndex = 0;
    qint16 BarcodeIndex = 0;
    qint16 ClusterIndex_ = 0;
    qint16 RotateTextIndex = 0;
    float GridStep = 1;
    bool SnapEnabled = false;
    bool GridVisible = false;

    // ---- public members ---------------------------------------------------------------------------
    void cmdMoveNext_Click();
    void Form_Resize() override;
    void SetScaleMode(int mode);
    float Convert() const override;
    void DrawGrid() override;
    void DrawRulers() override;
    void templateSelected();
    void HideHandles() override;
    void ClearPosition() override;
    void displayDocument() override;
    void showRunRecord() override;
    void setWindowState(int state) override;
    void doShowGrid();
    void doShowRulers();
    void ShowBox(bool visible);
    void set_language() override;

    void Form_Load();
    void Form_Activate();
    // The close question; False keeps the window (and the job) open.
    bool Form_Unload();

    void cmdMoveFirst_Click();
    void cmdMovePrev_Click();
    void cmdMoveLast_Click();
    void cmdMovePrevious5Percent_Click();
    void cmdAdvance5Percent_Click();
    void printCurrentRecord_Click();
    // What Print Current hands to the print run: the shown record, or the template once.
    PrintRunRequest currentRecordPrint() const;
    void HScroll1_Change();
    void VScroll1_Change();

    // ---- selecting, moving and resizing on the page ---------------------------------------------------
    // Pointer positions X, Y are in the receiving control's own coordinates, in the design unit; for the
    // text boxes and graphic texts in twips.
    // The grab offset is kept in double precision, so that a plain click is a drop exactly in place.
    double GrabX = 0;
    double GrabY = 0;
    int MousePointer() const { return m_mousePointer; }
    void setMousePointer(int pointer); // 0 default, 15 size-all, 6-9 the sizing shapes

    void pBarcode_MouseDown(int index, Qt::MouseButton button, double X, double Y);
    void pbGraphic_MouseDown(int index, Qt::MouseButton button, double X, double Y);
    void pbRotateText_MouseDown(int index, Qt::MouseButton button, double X, double Y);
    void pbPermit_MouseDown(Qt::MouseButton button, double X, double Y);
    void pbIndicia_MouseDown(Qt::MouseButton button, double X, double Y);
    void picCluster_MouseDown(int index, Qt::MouseButton button, double X, double Y);
    void picNonePrintable_MouseDown(int index);
    void Picture1_MouseDown(Qt::MouseButton button);
    void Picture1_Click();
    void pBarcode_DblClick(int index);
    void pbPermit_DblClick();
    void pbIndicia_DblClick();
    // Delete, then the nudge while snapping is off, for a picture-box object.
    void objectKeyDown(ControlKind kind, int index, int keyCode);
    void objectMouseMove();
    void Picture1_MouseMove(double X, double Y);
    void picCluster_MouseMove(int index, double X, double Y);
    void picNonePrintable_MouseMove(int index, double X, double Y);

    void Picture1_DragDrop(double X, double Y);
    void pBarcode_DragDrop(int index, double X, double Y);
    void pbGraphic_DragDrop(int index, double X, double Y);
    void pbRotateText_DragDrop(int index, double X, double Y);
    void pbPermit_DragDrop(double X, double Y);
    void pbIndicia_DragDrop(double X, double Y);
    void picCluster_DragDrop(int index, double X, double Y);
    void picNonePrintable_DragDrop(int index, double X, double Y);
    // The markers of the address-cluster bands at the printable strips of the printer definition, from
    // each band's current top; exactly those lines are shown.
    void placeMarkers();

    void picHandle_MouseMove(int index, bool leftHeld, double X, double Y);
    void picHandle_MouseUp(int index, double X, double Y);
    void DrawResizeHandles(ControlKind kind, int index) override;
    void doDrawResizeHandles(double top, double left, double height, double width) override;

    void rtBox_MouseDown(int index, Qt::MouseButton button, double X = 0, double Y = 0);
    void rtBox_MouseMove(int index, Qt::MouseButtons buttons, double X, double Y, bool firstColumn, bool firstRow);
    void rtBox_DragDrop(int index, double X, double Y);
    // True when the key is swallowed.
    bool rtBox_KeyDown(int index, int keyCode, Qt::KeyboardModifiers shift);
    void rtGraphic_MouseDown(int index, Qt::MouseButton button, double X, double Y);
    void rtGraphic_MouseMove(int index, Qt::MouseButtons buttons, double X, double Y, bool firstColumn, bool firstRow);
    void rtGraphic_DragDrop(int index, double X, double Y);
    void rtGraphic_KeyDown(int index, int keyCode);

    void ShowPosition(ControlKind kind, int index);
    void RefreshPosition();
    void NudgeObject(ControlKind kind, int index, int keyCode);
    void MoveControlLeft(bool& accepted);
    void MoveControlTop(bool& accepted);
    // The typed character: Enter applies the field (0 when accepted, 13 when refused); other keys pass
    // through the numeric filter.
    int txtLeft_KeyPress(int keyAscii);
    int txtTop_KeyPress(int keyAscii);
    void txtLeft_LostFocus();
    void txtTop_LostFocus();
    // The drag in progress, for the window's own pointer handling.
    const CanvasDrag& drag() const { return m_drag; }

    // ---- IDesignWindow --------------------------------------------------------------------------------
    bool Visible() const override { return !isHidden(); }
    void setVisible(bool visible) override;
    int ScaleMode() const override { return m_scaleMode; }
    double Picture1Width() const override;
    double Picture1Height() const override;
    void setPicture1Size(double width, double height) override;
    void setNonePrintable(int index, double top, double height, double width) override;
    void setNonePrintableVisible(int index, bool visible) override;
    void setLine(int index, double top, double width) override;
    void setLineVisible(int index, bool visible) override;
    ObjectRect geometry(ControlKind kind, int index) const override;
    void setGeometry(ControlKind kind, int index, const ObjectRect& rect) override;
    bool isObjectVisible(ControlKind kind, int index) const override;
    void setObjectVisible(ControlKind kind, int index, bool visible) override;
    void eraseObject(ControlKind kind, int index) override;
    void setRtBoxDocument(int index, const QTextDocument& document) override;
    void clearRtBox(int index) override;
    QString rtBoxPlainText(int index) const override;
    int rtBoxSelStart(int index) const override;
    int rtBoxSelLength(int index) const override;
    void setRtBoxSelection(int index, int start, int length) override;
    GraphicTextProps graphicText(int index) const override;
    void setGraphicText(int index, const GraphicTextProps& props) override;
    bool hasPicture(int index) const override;
    bool loadPicture(int index, const QString& path) override;
    void clearPicture(int index) override;
    void setPictureImage(int index, const QImage& image) override;
    QString pictureError() const override { return m_pictureError; }
    void repaintPicture(int index) override;
    // Draws rotated text i into its picture box, which takes the rotated line's bounding box; a failure
    // is reported and nothing is drawn.
    void drawRotatedText(int index);
    // Text box i for the current record, laid out by the printer's line layout onto the target in
    // twips from the box's top-left corner; what the box on the page shows in the record view.
    void drawRtBoxFace(int index, IDrawingTarget& target);
    // The same layout with the box's left edge at `left` twips on the target, drawn or only measured;
    // where its text went, in twips from the box's top-left corner.
    render::TextBoxLayout::Extent layRecordFace(int index, IDrawingTarget& target, double left, bool draw) const;
    // Where the record's text of box i goes, measured at the window's resolution.
    render::TextBoxLayout::Extent recordExtent(int index) const;
    // What the record shown prints of text box i outside the box, as the page shows it: an image and
    // where it goes on the page, the box's own area left clear. Null when the text fits.
    struct Overflow {
        QImage image;
        QPoint at;       // the image's top-left corner on the page, in pixels
        QRegion outside; // the page pixels outside the box that the image may cover
    };
    Overflow textOverflow(int index) const;
    // The overflowing text of every box shown with a record, drawn over the page.
    QWidget* overflowView() const { return m_overflowView; }
    // Runs one rotated text's drawing; a failure is reported with the renderer's tag and draws nothing more.
    void guardRotatedText(const std::function<void()>& draw);
    QImage picture(int index) const { return m_pictures.at(index); }
    FontAttributes permitFont() const override;
    QImage pictureImage(int index) const override;
    FontAttributes barcodeFont(int index) const override;
    FontAttributes indiciaFont() const override;

    // The permit and indicia drawn into their boxes from the document model; the defaults of the
    // DrawPermit and DrawIndicia services.
    void drawPermit();
    void drawIndicia();
    // The permit and indicia renderers of the print run, bound to this window's boxes and the model.
    void bindImprintRenderers(render::ObjectRenderers& renderers);
    // What an indicia drawing of this window needs; onPaper raises errors instead of showing them.
    render::IndiciaDrawing indiciaDrawing(bool onPaper);
    void setPermitFont(const FontAttributes& font) override;
    int ClusterIndex() const override { return ClusterIndex_; }
    QString txtRecNum() const override;
    void setTxtRecNum(const QString& caption) override;
    void setFocus() override;

    // The drawing target of a picture-box control (nullptr for the text boxes).
    PictureSurface* surface(ControlKind kind, int index) const;
    // The window's own test of whether the design holds objects (the document model's rule).
    bool hasObjects() const;
    double dpi() const { return m_dpi; }
    // The width and height of the window in twips.
    double scaleWidthTwips() const;
    double scaleHeightTwips() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void popup(const char* menu);
    void beginDrag(QWidget* grabber, ControlKind kind, int index);
    void startObjectDrag(float kindCode, QWidget* control, ControlKind kind, int index, double X, double Y);
    void moveDragOutline(const QPoint& globalPos);
    void endDrag(const QPoint& globalPos);
    void dropAt(QWidget* target, const QPoint& globalPos);
    void applyPendingPosition();
    void showPositionText(QLineEdit* field, const QString& text);
    QString selectedPositionText(const QLineEdit* field) const;
    bool positionEdited(const QLineEdit* field) const;
    void refusePosition(QLineEdit* field, const QString& text);
    void moveSelectedAxis(bool left, double value);
    // The object the LEFT and TOP fields act on: the selected one while it is on the page.
    bool selectedControl(ControlKind& kind, int& index) const;
    // The control the selection names, shown or not.
    bool selectedSlot(ControlKind& kind, int& index) const;
    void pageRect(ControlKind kind, int index, designmath::Rect& rect) const;
    void moveTo(ControlKind kind, int index, double left, double top);
    void DrawResizeFrame(int handle, double X, double Y);
    void FinishResize(int handle, double X, double Y);
    void ApplyResize(double& newTop, double& newLeft, int handle, double X, double Y);
    void SetHandlePointer(int index);
    bool canvasEvent(QObject* watched, QEvent* event);
    void installCanvasFilters();

    void build();
    void placeTopStrip();
    void focusPage();
    void showNavigationError(const QString& description);
    void drawDocumentOnce();
    void drawBarcodes(); // from the current record
    // A barcode below an address whose record runs past its box is shown below the record's lines.
    void dropBarcodeBelowAddress(int index);
    // The text boxes' overflow drawn again for the record now shown.
    void refreshOverflow();
    // The counter, its colour and the step buttons for the table as it stands.
    designmath::NavState showNavigation();
    int recordStepNow(const engine::Recordset& rs);
    double twips(double units) const; // design unit -> twips
    double units(double twips) const; // twips -> design unit

    AppState& m_ctx;
    double m_dpi;
    int m_scaleMode = 1;
    bool m_inDisplay = false;
    bool m_displayAgain = false; // a refresh was asked for while one was running
    bool m_loaded = false;
    bool m_hiddenByMinimise = false; // hidden by its minimised sub-window, not by a close
    bool m_barcodesBehindRun = false; // a run stepped on while the window was minimised
    std::array<RichTextBox*, 12> m_rtBox{};
    std::array<PictureSurface*, 5> m_pbGraphic{};
    std::array<RichTextBox*, 5> m_rtGraphic{};
    std::array<PictureSurface*, 5> m_pbRotateText{};
    std::array<PictureSurface*, 3> m_pBarcode{};
    std::array<PictureSurface*, 4> m_picCluster{};
    std::array<PictureSurface*, 4> m_picNonePrintable{};
    std::array<PictureSurface*, 8> m_picHandle{};
    std::array<PictureSurface*, 9> m_picLine{};
    std::array<QImage, 5> m_pictures{};
    QWidget* m_overflowView = nullptr;
    std::vector<Overflow> m_overflow;
    QString m_pictureError;
    int m_mousePointer = 0;
    CanvasDrag m_drag;
    QFrame* m_dragOutline = nullptr;
    // The object the visible handles were drawn around; the handle events act on it.
    ControlKind m_handleKind = ControlKind::pbGraphic;
    int m_handleIndex = 0;
    bool m_queueRefusal = false;
    bool m_refusalPending = false; // a refusal message waits in the queue or is being shown
    // What the program last wrote into the LEFT and TOP fields.
    QString m_shownLeft;
    QString m_shownTop;
};

