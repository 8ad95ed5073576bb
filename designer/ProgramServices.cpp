#include "designer/ProgramServices.h"

#include "datasources/frmSearch.h"
#include "datasources/frmSelectTable.h"
#include "datasources/frmSelectTextFormat.h"
#include "datasources/frmViewDatabase.h"
#include "designer/frmMorvelant.h"
#include "document/TextUnits.h"
#include "document/modDocument.h"
#include "foundation/modCustom.h"
#include "services/frmCheckUpdates.h"

#include <QPointer>
#include <memory>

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
    s.CheckFieldMarkers = [st] { CheckFieldMarkers(*st); };

    s.openfile = [st, w](const QString& location, const QString& table, const QString& connect) {
        frmSelectTable dialog(*st, w);
        return dialog.openfile(location, table, connect);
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
}
