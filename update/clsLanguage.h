/*
 * Each message is a member that hands an English and a French literal to t(), which picks one by a
 * language number held by reference. Some texts are whole messages, some are fragments that the
 * caller joins around a name, and others carry numbered markers that the member fills before
 * returning. frmMain owns both the number and the table, and reloads the number from the registry
 * in Form_Load and Form_Activate. A text already placed in a widget keeps its old language until
 * it is set again.
 */
#pragma once
// Update's string table: French when the language is 1, English otherwise. The language is read at
// every access, so a change of the setting between runs shows in the next run's messages.
#include <QString>

namespace updater {

class clsLanguage {
public:
    // Keeps a reference, not a copy, so the number must outlive this object and be a real qint16
    // variable: a literal or an int would bind to a temporary that is gone once the constructor
    // returns. frmMain therefore declares Language ahead of res.
    explicit clsLanguage(const qint16& language) : m_language(language) {}

    QString cmdExit() const { return t("Exit", "Quitter"); }
    QString frmMain_caption() const { return t("Update", "Mettre à jour"); }
    // First half of a sentence that frmMain builds as product, this text, product, second half:
    // "Morvelant is still running.  Please close Morvelant in order to perform the update". The
    // spaces at both ends separate the words, so both languages must keep them.
    QString frmMain_cmdUpdate_Click_msgbox_running() const
    {
        return t(" is still running.  Please close ", " exécute toujours.  SVP fermer ");
    }
    QString frmMain_cmdUpdate_Click_msgbox_running2() const
    {
        return t(" in order to perform the update", " pour faire la mise à jour");
    }
    QString frmMain_cmdUpdate_Click_Decompressing() const { return t("Decompressing ", "Décompression "); }
    QString frmMain_cmdUpdate_updateComplete() const { return t("Update Complete", "Mise à Jour Complète"); }
    QString frmMain_Form_Load_msgbox() const
    {
        return t("Could not retrieve application path", "Impossible de récupérer le chemin d'application");
    }
    QString frmMain_Form_Load_msgbox2() const
    {
        return t(" will now be shut down.  Please save any unsaved work, then press OK to continue",
                 " sera arrêter maintenant.  SVP sauvegardez tout votre travail, puis cliquez sur OK pour continuer");
    }
    // Opens a parenthesis that the next text closes, so the two must be changed together.
    QString modUpdate_updateFilesFromList_AddToMessageList1() const
    {
        return t("Update list (", "Liste des mises à jour (");
    }
    QString modUpdate_updateFilesFromList_AddToMessageList2() const
    {
        return t(") not found.  Skipping update", ") n'a pas trouvé. Passer la mise à jour");
    }
    QString modUpdate_updateFilesFromList_lstMessages1() const { return t("Updating ", "Mettre à Jour "); }
    QString modUpdate_updateFilesFromList_lstMessages2() const { return t("Destination: ", "Destination: "); }
    QString modUpdate_updateFilesFromList_lstMessages4() const { return t("Copying file...", "Copier le fichier..."); }
    QString modUpdate_updateFilesFromList_lstMessages5() const
    {
        return t("Registering DLL...", "Enregistrer le DLL...");
    }
    QString modUpdate_updateFilesFromList_msgbox() const
    {
        return t(" is read-only.  Overwrite?", " est en lecture seule.  Écraser?");
    }
    QString modUpdate_updateFilesFromList_lstMessages6() const
    {
        return t("Skipping read-only file", "Passer le fichier en lecture seule");
    }
    QString modUpdate_updateFilesFromList_msgbox2() const
    {
        return t("Error Adding Entry to ", "Erreur lors d'ajouter l'entrée à ");
    }
    QString modUpdate_updateFilesFromList_lstMessages7() const { return t("File updated", "Fichier mettait à jour"); }
    QString modUpdate_updateFilesFromList_lstMessages8() const
    {
        return t("Existing file is up to date", "Fichier existant est mettre à jour");
    }
    QString modUpdate_updateFilesFromList_lstMessages9() const
    {
        return t("Could not write to file, skipping", "Impossible d'écrire au fichier, passer");
    }

    // Texts of the safety checks this program adds.
    QString refused(const QString& name, const QString& reason) const
    {
        // One arg call fills both markers in a single pass, so a file name or reason that itself
        // contains "%1" or "%2" is left intact. Chained calls would substitute into the name. The
        // reason texts below start in lower case to follow the colon: "Refused a.dll: not a plain
        // file name".
        return t("Refused %1: %2", "Refusé %1 : %2").arg(name, reason);
    }
    QString reasonBadName() const { return t("not a plain file name", "pas un simple nom de fichier"); }
    QString reasonBadDestination() const
    {
        return t("destination outside the installation", "destination hors de l'installation");
    }
    QString reasonNoFolder() const
    {
        return t("the destination folder is unknown", "le dossier de destination est inconnu");
    }
    QString reasonListedTwice() const
    {
        return t("the list names this file more than once", "la liste nomme ce fichier plus d'une fois");
    }
    QString reasonFolderOutside(const QString& folder) const
    {
        return t("the destination folder %1 lies outside the installation and the fonts folder",
                 "le dossier de destination %1 est hors de l'installation et du dossier des polices")
            .arg(folder);
    }
    QString reasonFolderNotMade(const QString& folder) const
    {
        return t("the destination folder %1 does not exist and could not be made",
                 "le dossier de destination %1 n'existe pas et n'a pas pu être créé")
            .arg(folder);
    }
    QString notDelivered(const QString& name) const
    {
        return t("%1 is listed but was not delivered to the updates folder",
                 "%1 figure dans la liste mais n'a pas été livré dans le dossier des mises à jour")
            .arg(name);
    }
    QString memberRefused(const QString& package, const QString& member, const QString& replaces) const
    {
        // The markers follow the argument order, not the word order. Package "p.zip", member
        // "a.dll" and replaces "b.dll" give "Refused a.dll in p.zip: it would replace b.dll".
        return t("Refused %2 in %1: it would replace %3", "Refusé %2 dans %1 : il remplacerait %3")
            .arg(package, member, replaces);
    }
    QString badInstallPath(const QString& path) const
    {
        // "Path" is the registry value that GetInstallPath reads, so it stays untranslated in the
        // French text too.
        return t("The installation folder setting \"Path\" (%1) is not a folder that holds Morvelant; nothing is "
                 "installed",
                 "Le réglage du dossier d'installation « Path » (%1) n'est pas un dossier contenant Morvelant ; "
                 "rien n'est installé")
            .arg(path);
    }
    QString packageFailed(const QString& name) const
    {
        return t("Could not unpack %1; it is kept for another try", "Impossible de décompresser %1 ; il est gardé")
            .arg(name);
    }
    QString notInstalled(int count) const
    {
        return t("%1 file(s) not installed; press Update to try again",
                 "%1 fichier(s) non installé(s) ; cliquez sur Mettre à jour pour réessayer")
            .arg(count);
    }
    QString noDisplay() const
    {
        return t("Cannot check whether Morvelant is running: the display cannot be reached",
                 "Impossible de vérifier si Morvelant fonctionne : l'écran est inaccessible");
    }

private:
    QString t(const char* english, const char* french) const
    {
        // Only 1 selects French; 0, negative and other numbers fall back to English. The literals
        // are decoded as UTF-8, so the accented texts depend on this file being compiled with that
        // encoding.
        return QString::fromUtf8(m_language == 1 ? french : english);
    }
    const qint16& m_language;
};

} // namespace updater
