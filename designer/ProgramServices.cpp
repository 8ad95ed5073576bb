#include "designer/ProgramServices.h"

#include "datasources/frmSearch.h"
#include "datasources/frmSelectTable.h"
#include "datasources/frmSelectTextFormat.h"
#include "datasources/frmViewDatabase.h"
#include "datasources/modFieldNames.h"
#include "designer/frmMorvelant.h"
#include "document/TextUnits.h"
#include "document/modDocument.h"
#include "foundation/modCustom.h"
#include "services/HTMLHelp.h"
#include "services/frmCheckUpdates.h"
#include "services/frmPreferences.h"
#include "printing/frmPrintMonitor.h"

#include <QToolBar>

#include <QPointer>
#include <memory>

PreferencesHost preferencesHost(frmMorvelant& window, AppState& state)
{
    frmMorvelant* w = &window;
    AppState* st = &state;
    PreferencesHost h;
    h.mainSetLanguage = [w] { w->set_language(); };
    h.currentDefinition = [st] { return PrinterDefinitionInfo{st->PrinterDefName, st->PrinterHeadType, st->PrinterNumHeads}; };
    h.setToolbarVisible = [w](bool visible) { w->Toolbar1->setVisible(visible); };
    h.setPostalCommandsVisible = [w](bool visible) {
        for (const char* name : {"mnuInsertPermit", "mnuInsertIndicia", "mnuBarcodes"})
            if (QAction* a = w->action(QString::fromLatin1(name))) a->setVisible(visible);
        for (const char* key : {"permit", "barcode"})
            if (QAction* a = w->toolButton(QString::fromLatin1(key))) a->setVisible(visible);
    };
    h.setCountry = [w](const QString& country) { w->Country = country; };
    // The design window is there once the main window has loaded; before, nothing is drawn.
    auto doc = [w]() -> frmDocument* { return w->documentLoaded() ? w->document() : nullptr; };
    h.designSetLanguage = [doc] {
        if (frmDocument* d = doc()) d->set_language();
    };
    // The window redraws the grid after a resize or a drop whenever it holds the grid for visible, so
    // that state follows the choice made here at once, not at the next load.
    h.DrawGrid = [doc] {
        if (frmDocument* d = doc()) {
            d->GridVisible = true;
            d->DrawGrid();
        }
    };
    h.clearGrid = [doc] {
        if (frmDocument* d = doc()) {
            d->GridVisible = false;
            // Snapping is never in force over a hidden grid; the arrow keys nudge again at once, not only
            // after the next drop.
            d->SnapEnabled = false;
            d->Picture1->Cls();
            for (int i = 0; i < controlSlots(ControlKind::picCluster); ++i) d->picCluster(i)->Cls();
        }
    };
    h.setRulersVisible = [doc](bool visible) {
        if (frmDocument* d = doc()) {
            d->picRulerHorizontal->setVisible(visible);
            d->picRulerVertical->setVisible(visible);
        }
    };
    h.clusterTopsToZero = [doc] {
        if (frmDocument* d = doc())
            for (int i = 0; i < controlSlots(ControlKind::picCluster); ++i) {
                ObjectRect r = d->geometry(ControlKind::picCluster, i);
                r.Top = 0;
                d->setGeometry(ControlKind::picCluster, i, r);
            }
    };
    // The monitor outlives its runs, hidden, as a child of the main window; it shows the new language at
    // once, also when it is up.
    h.monitorSetLanguage = [w] {
        for (frmPrintMonitor* monitor : w->findChildren<frmPrintMonitor*>()) monitor->set_language();
    };
    h.ReadDefFile = [st](const QString& path) {
        if (st->printing) st->printing->ReadDefFile(path);
    };
    h.ApplyEnvelopeSize = [st](bool restack) {
        if (st->printing) st->printing->ApplyEnvelopeSize(restack);
    };
    return h;
}

void connectProgramServices(frmMorvelant& window, AppState& state, const JobServices& jobs)
{
    MainServices& s = window.services;
    AppState* st = &state;
    frmMorvelant* w = &window;

    s.InitDesignDefaults = [st] { InitDesignDefaults(*st); };
    s.NewDocument = [st] { NewDocument(*st); };
    s.ClearDocument = [st] { ClearDocument(*st); };
    s.DocumentHasObjects = [st] { return DocumentHasObjects(*st); };
    s.SaveJob = [st, jobs](const QString& path) { return modJobs::SaveJob(*st, path, jobs); };
    s.loadJob = [st, jobs](const QString& path) { return modJobs::loadJob(*st, path, jobs); };
    s.CheckFieldMarkers = [st] { return CheckFieldMarkers(*st); };

    s.openfile = [st, w](const QString& location, const QString& table, const QString& connect) {
        frmSelectTable dialog(*st, w);
        return dialog.openfile(location, table, connect);
    };
    // The merge file opened again with the password, through the same table choice; MergeConnect keeps
    // the connect string without it.
    s.PassHandler = [st, w] {
        return modFieldNames::PassHandler(*st, [st, w](const QString& connect) {
            frmSelectTable dialog(*st, w);
            return dialog.openfile(st->MergeFileName, QString(), connect);
        });
    };
    s.DoSelect = [st, w](const QString& fileName, const QString& folder, bool& header) {
        // The dialog edits a copy of the schema record; only Continue hands it back.
        TextFormatChoice choice;
        choice.DELIMITTYPE = st->SchemaRecord.DELIMITTYPE;
        choice.COLWIDTH = st->SchemaRecord.COLWIDTH;
        choice.DELIMITER = st->SchemaRecord.DELIMITER;
        choice.HeaderRow = st->DocumentState.HeaderRow;
        frmSelectTextFormat dialog(*st, w);
        dialog.DoSelect(fileName, folder, header, choice);
        if (dialog.Cancelled) return true;
        st->SchemaRecord.DELIMITTYPE = choice.DELIMITTYPE;
        st->SchemaRecord.COLWIDTH = choice.COLWIDTH;
        st->SchemaRecord.DELIMITER = choice.DELIMITER;
        return false;
    };
    s.showViewDatabase = [st, w] {
        if (!st->MergeRecordset) return;
        frmViewDatabase view(*st, st->DocumentState.TemplateMode, w);
        if (view.Form_Load()) view.exec();
    };
    // One search window, kept while the main window lives; it is modeless.
    auto search = std::make_shared<QPointer<frmSearch>>();
    s.showSearch = [st, w, search] {
        if (!st->MergeRecordset) return;
        if (search->isNull()) {
            *search = new frmSearch(*st, w);
            (*search)->TemplateMode = &st->DocumentState.TemplateMode;
        }
        (*search)->Form_Load();
        (*search)->show();
        (*search)->raise();
        (*search)->activateWindow();
    };

    s.showCheckUpdates = [st, w] {
        frmCheckUpdates check(*st, UpdateServer2(), w);
        check.mnuDownload_Click = [w] { w->mnuDownload_Click(); };
        check.exec();
    };

    s.showPreferences = [st, w] {
        frmPreferences dialog(*st, preferencesHost(*w, *st), w);
        dialog.exec();
    };

    // One help object for the program's life, made on first use. The What's-This call with no window
    // shows nothing, so the chosen file is then opened at its default topic.
    auto help = std::make_shared<std::unique_ptr<HTMLHelp>>();
    s.showHelp = [st, w, help](const QString& path) {
        if (!*help) *help = std::make_unique<HTMLHelp>(st->registry, st->dialogs, &st->Language);
        HTMLHelp& h = **help;
        h.HHPopupFile = path;
        h.HHInvokeWhatsThisHelp(nullptr);
        h.CHMFile = path;
        h.HHTopicURL.clear();
        h.HHDisplayTopicURL(w);
    };
}
