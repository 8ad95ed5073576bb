#pragma once
// The text-format dialog: how a text merge file is laid out (tab, a chosen delimiter, CSV, fixed
// length, label format) and whether its first line holds the column names. Continue writes the
// file's schema.ini section, or hands over to the fixed-length dialog or the label import.
#include "datasources/DataContext.h"
#include "datasources/TextFormatChoice.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

class frmSelectTextFormat : public QDialog {
    Q_OBJECT
public:
    explicit frmSelectTextFormat(DataContext& ctx, QWidget* parent = nullptr);

    // fileName: the data file's name; folder: its folder (ctx.MergeDatabaseName may be replaced by a
    // temporary folder when this one cannot be written). header receives the header answer. choice
    // is changed only when the dialog is left by Continue (a cancelled fixed-length layout included:
    // it stays as it was). Read Cancelled afterwards.
    void DoSelect(const QString& fileName, const QString& folder, bool& header, TextFormatChoice& choice);
    bool Cancelled = false;

    // At most this much of the file is shown, so a large file opens at once.
    static constexpr qint64 PreviewBytes = 64 * 1024;
    static constexpr int PreviewLines = 200;

    // Whether a folder can be written; replaced in tests.
    std::function<bool(const QString&)> isFolderWritable;

    QLabel* Label1 = nullptr;
    QRadioButton* optTabDelimited = nullptr;
    QRadioButton* optSpecify = nullptr;
    QLineEdit* txtDelimiter = nullptr;
    QRadioButton* optCSV = nullptr;
    QRadioButton* optFixedLength = nullptr;
    QRadioButton* optLabelFormat = nullptr;
    QCheckBox* chkHeader = nullptr;
    QLabel* Label2 = nullptr;
    QPlainTextEdit* rtbPreview = nullptr;
    QPushButton* cmdContinue = nullptr;
    QPushButton* cmdCancel = nullptr;

public slots:
    void cmdContinue_Click();
    void cmdCancel_Click();

protected:
    virtual void showModal() { exec(); }
    // Runs the fixed-length dialog; returns whether it was cancelled.
    virtual bool runFixedLength(const QString& fileName, const QString& folder, bool& header,
                                modSchema::WidthList& widths);
    void reject() override;

private:
    void loadPreview(const QString& path);
    bool copyToTemporaryFolder(QString* folder);

    DataContext& m_ctx;
    QString m_fileName, m_folder;
    bool m_header = false;
    TextFormatChoice* m_choice = nullptr;
};
