/*
 * Asks how a text data file is laid out and prepares it for reading. DoSelect keeps a pointer to
 * the caller's choice record, loads the preview and blocks in showModal. cmdContinue_Click then
 * checks the delimiter, finds a writable folder, writes the schema section or converts the label
 * file, and stores the finished record last. A step that fails returns early, which leaves the
 * dialog open and the caller's record unchanged. The outcome comes back in three places: the
 * record, the header reference and Cancelled.
 */
#include "datasources/frmSelectTextFormat.h"

#include "datasources/MergeReport.h"
#include "datasources/engine/SchemaIni.h"
#include "datasources/frmFixedLength.h"
#include "datasources/modLabelFormat.h"
#include "foundation/VbCompat.h"
#include "foundation/modCustom.h"
#include "foundation/modUtils.h"
#include "platform/AppInfo.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Adds a slash only where the folder lacks a separator: "C:/data" and "a.txt" give
// "C:/data/a.txt", while a folder ending in a backslash is used as it is.
QString joinPath(const QString& folder, const QString& name)
{
    if (folder.endsWith(u'/') || folder.endsWith(u'\\')) return folder + name;
    return folder + u'/' + name;
}

} // namespace

frmSelectTextFormat::frmSelectTextFormat(DataContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setModal(true);
    // Held as a replaceable callable; cmdContinue_Click asks this member, not IsFolderWritable
    // directly.
    isFolderWritable = [](const QString& f) { return IsFolderWritable(f); };
    auto& res = ctx.res();
    setWindowTitle(res.FRMSELECTTEXTFORMAT_CAPTION());
    applyProgramIcon(this);

    Label1 = new QLabel(res.FRMSELECTTEXTFORMAT_LABEL1(), this);
    optTabDelimited = new QRadioButton(res.FRMSELECTTEXTFORMAT_OPTTABDELIMITED(), this);
    optSpecify = new QRadioButton(res.FRMSELECTTEXTFORMAT_OPTSPECIFY(), this);
    txtDelimiter = new QLineEdit(this);
    txtDelimiter->setMaximumWidth(40);
    txtDelimiter->setMaxLength(1); // the text driver takes one character
    optCSV = new QRadioButton(res.FRMSELECTTEXTFORMAT_OPTCSV(), this);
    optFixedLength = new QRadioButton(res.FRMSELECTTEXTFORMAT_OPTFIXEDLENGTH(), this);
    optLabelFormat = new QRadioButton(res.FRMSELECTTEXTFORMAT_OPTLABELFORMAT(), this);
    chkHeader = new QCheckBox(res.FRMSELECTTEXTFORMAT_CHKHEADER(), this);
    Label2 = new QLabel(res.FRMSELECTTEXTFORMAT_LABEL2(), this);
    rtbPreview = new QPlainTextEdit(this);
    rtbPreview->setReadOnly(true);
    rtbPreview->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont courier(QStringLiteral("Courier New"));
    courier.setStyleHint(QFont::Monospace);
    courier.setFixedPitch(true);
    rtbPreview->setFont(courier);
    Label2->setBuddy(rtbPreview);
    cmdContinue = new QPushButton(QStringLiteral("Continue >"), this);
    cmdCancel = new QPushButton(res.cmdCancel(), this);
    cmdContinue->setDefault(true);

    auto* specify = new QHBoxLayout;
    specify->addWidget(optSpecify);
    specify->addWidget(txtDelimiter);
    specify->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdContinue);
    buttons->addWidget(cmdCancel);
    auto* box = new QVBoxLayout(this);
    box->addWidget(Label1);
    box->addWidget(optTabDelimited);
    box->addLayout(specify);
    box->addWidget(optCSV);
    box->addWidget(optFixedLength);
    box->addWidget(optLabelFormat);
    box->addWidget(chkHeader);
    box->addWidget(Label2);
    box->addWidget(rtbPreview, 1);
    box->addLayout(buttons);
    resize(640, 520);

    connect(cmdContinue, &QPushButton::clicked, this, &frmSelectTextFormat::cmdContinue_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmSelectTextFormat::cmdCancel_Click);
}

// Throws when the file cannot be opened; DoSelect reports that and still shows the dialog, with an
// empty preview.
void frmSelectTextFormat::loadPreview(const QString& path)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        throw VbError(VbErr::FileNotFound, QStringLiteral("File not found: %1").arg(path));
    // Decoded as the reader will decode the whole file, so the preview shows what the envelopes print.
    const engine::TextDecoding decoding = engine::decodingOf(in, engine::schemaCharacterSet(path));
    QByteArray head = in.read(PreviewBytes);
    // The bytes read still include the byte order mark, so it is cut off before decoding. The
    // minimum keeps sliced() within its range when the file is shorter than the mark: a 3-byte
    // mark over 2 bytes cuts 2.
    QString text = decoding.decode(QByteArrayView(head).sliced(std::min<qsizetype>(decoding.bomLength, head.size())));
    // A character cut by the end of the preview is left out rather than shown as a stray mark.
    if (in.bytesAvailable() > 0 && text.endsWith(QChar::ReplacementCharacter)) text.chop(1);
    // The pair has to be replaced before the single carriage return. "a\r\nb" gives two lines this
    // way; in the other order it would give three.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    QStringList lines = text.split(u'\n');
    if (lines.size() > PreviewLines) lines = lines.mid(0, PreviewLines);
    rtbPreview->setPlainText(lines.join(u'\n'));
}

void frmSelectTextFormat::DoSelect(const QString& fileName, const QString& folder, bool& header,
                                   TextFormatChoice& choice)
{
    // The state of an earlier run is wiped first, so each call starts with CSV chosen, no header
    // row and no delimiter.
    Cancelled = false;
    m_fileName = fileName;
    m_folder = folder;
    m_header = false;
    m_choice = &choice;
    optCSV->setChecked(true);
    chkHeader->setChecked(false);
    txtDelimiter->clear();
    rtbPreview->clear();
    try {
        loadPreview(joinPath(folder, fileName));
    } catch (const VbError& e) {
        mergereport::standardError(m_ctx, e, QStringLiteral("MRV:1001"));
    }
    showModal();
    // header is overwritten after a Cancel too, so the caller has to look at Cancelled first.
    // Clearing m_choice ends the borrowing of the caller's record, and cmdContinue_Click does
    // nothing without it.
    header = m_header;
    m_choice = nullptr;
}

// Copies the data file to the temporary folder and points both the caller's folder and
// MergeDatabaseName at it, so the section and the later opening use the same copy. On failure it
// reports, returns false and leaves both as they were.
bool frmSelectTextFormat::copyToTemporaryFolder(QString* folder)
{
    QString temp = qEnvironmentVariable("TEMP");
    // A TEMP variable that is unset or names no existing folder falls back to Qt's own choice.
    if (temp.isEmpty() || !QFileInfo(temp).isDir()) temp = QDir::tempPath();
    const QString source = joinPath(m_folder, m_fileName);
    const QString target = joinPath(temp, m_fileName);
    // QFile::copy does not overwrite, so a copy left by an earlier run has to go first. The write
    // permission is added because Windows refuses to delete a read-only file.
    if (QFileInfo::exists(target)) {
        QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::WriteOwner);
        QFile::remove(target);
    }
    QFile src(source);
    if (!src.copy(target)) {
        mergereport::standardError(
            m_ctx, VbError(VbErr::PermissionDenied, QStringLiteral("Could not copy %1 to %2: %3").arg(source, target, src.errorString())),
            QStringLiteral("MRV:1006"));
        return false;
    }
    // A copy takes over the permissions of its source; a read-only data file would otherwise yield
    // a read-only copy.
    QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::WriteOwner | QFileDevice::ReadOwner);
    *folder = temp.endsWith(u'/') ? temp : temp + u'/';
    m_ctx.MergeDatabaseName = *folder;
    return true;
}

// Returns true for a cancelled dialog, the reverse of the schema writers below, where true means
// success.
bool frmSelectTextFormat::runFixedLength(const QString& fileName, const QString& folder, bool& header,
                                         modSchema::WidthList& widths)
{
    frmFixedLength dlg(m_ctx, this);
    dlg.DoFixedLength(fileName, folder, header, widths);
    return dlg.Cancelled;
}

void frmSelectTextFormat::cmdContinue_Click()
{
    if (!m_choice) return;
    const bool header = chkHeader->isChecked();
    m_header = header;

    // The delimiter is checked before any file is copied or written, so a refused entry leaves
    // nothing behind.
    if (optSpecify->isChecked()) {
        const QString d = txtDelimiter->text();
        if (d.isEmpty() || d.size() > 1) { // the text driver takes exactly one character
            mergereport::message(m_ctx, m_ctx.res().FRMSELECTTEXTFORMAT_CMDCONTINUE_CLICK_MSGBOX1(), platform::Msg::OKOnly);
            return;
        }
        if (d == QLatin1String("\"")) {
            mergereport::message(m_ctx, m_ctx.res().FRMSELECTTEXTFORMAT_CMDCONTINUE_CLICK_MSGBOX2(), platform::Msg::OKOnly);
            return;
        }
    }

    // The section and the engine work on a copy when the data folder cannot be written.
    QString folder = m_folder;
    // The copy is made only when the folder is not writable. If it fails, the user has already
    // been told and the dialog stays open.
    if (!isFolderWritable(m_folder) && !copyToTemporaryFolder(&folder)) return;

    // All changes go into a working copy, so every early return below leaves the caller's record
    // alone. What the chosen format does not set keeps its old value: COLWIDTH, for example,
    // survives a CSV choice.
    TextFormatChoice next = *m_choice;
    next.HeaderRow = header;
    // DELIMITTYPE records the branch taken: 1 tab, 2 fixed length, 3 a given character, 4 CSV, 5
    // label file. Type 3 also sets DELIMITER and type 2 sets COLWIDTH.
    if (optTabDelimited->isChecked()) {
        if (!modSchema::WriteTabSchema(m_ctx, m_fileName, folder, header)) return;
        next.DELIMITTYPE = 1;
    } else if (optSpecify->isChecked()) {
        if (!modSchema::WriteDelimitedSchema(m_ctx, m_fileName, folder, header, txtDelimiter->text())) return;
        next.DELIMITTYPE = 3;
        next.DELIMITER = txtDelimiter->text();
    } else if (optFixedLength->isChecked()) {
        // The fixed-length dialog gets copies of the header choice and the widths, so its changes
        // count only if it was not cancelled. A cancel there closes this dialog as well, with
        // Cancelled telling the caller.
        bool fixedHeader = header;
        modSchema::WidthList widths = next.COLWIDTH;
        Cancelled = runFixedLength(m_fileName, folder, fixedHeader, widths);
        if (Cancelled) {
            // Nothing was laid out: the schema record stays as it was.
            accept();
            return;
        }
        // The section says the file has no header row, and so does the answer handed back.
        m_header = fixedHeader;
        next.DELIMITTYPE = 2;
        next.COLWIDTH = widths;
    } else if (optCSV->isChecked()) {
        if (!modSchema::WriteCSVSchema(m_ctx, m_fileName, folder, header)) return;
        next.DELIMITTYPE = 4;
    } else if (optLabelFormat->isChecked()) {
        // The input is ctx.MergeFileName, not the file in folder, and the result is the path of a
        // database, kept in LabelDatabasePath.
        const QString db = modLabelFormat::ConvertLabelFile(m_ctx, m_ctx.MergeFileName, QStringLiteral("1"), header);
        if (db.isEmpty()) return; // reported by the conversion
        m_ctx.LabelDatabasePath = db;
        next.DELIMITTYPE = 5;
    }
    *m_choice = next;
    accept();
}

void frmSelectTextFormat::cmdCancel_Click() { reject(); }

// Escape and the window's close button arrive here as well as the Cancel button, so they set
// Cancelled too.
void frmSelectTextFormat::reject()
{
    Cancelled = true;
    QDialog::reject();
}
