/*
 * Answers a request for a piece of user-visible text with its wording in the language in force at
 * that moment. The text methods take no argument and keep nothing: they pass their three literals
 * to one private selector, which looks at a language number owned elsewhere and turns the chosen
 * literal into a QString. Since no text is cached, a change of that number shows in the next call,
 * while a text already set on a widget stays until it is set again. Some texts hold place marks
 * such as %1, which the caller fills in with QString::arg.
 */
#pragma once
// Ardentil's string table: French when the language is 1, German when it is 2,
// English for any other value. The language is read at every access.
#include <QString>

namespace ardentil {

class clsLanguage {
public:
    // The argument must be a qint16 variable that outlives this object. A value of another integer
    // type would be converted to a temporary, and the stored reference would dangle once
    // construction was over.
    explicit clsLanguage(const qint16& language) : m_language(language) {}

    QString cmdCancel() const { return t("Cancel", "Annuler", "Stornieren"); }
    // The Windows headers define ERROR as a macro, so a source file that includes them before this
    // header must undefine it first, or this declaration does not compile.
    QString ERROR() const { return t("Errors!", "Erreurs!", "Fehler!"); }
    QString frmAvailDataFiles_cmdDownload() const { return t("DownLoad", "Télécharger", "Herunterladen"); }
    QString frmDownloadForm_chkUpdates() const { return t("Updates", "Mises à Jour", "Updates"); }
    QString frmDownloadForm_cmdDownload_Click_DownLoadCompleted() const
    {
        // Shown before the updater is started, so it announces the launch rather than confirming
        // it.
        return t("Download complete.  Updater will now be launched",
                 "Téléchargement complet.   L'utilitaire de mise à jour sera lancer",
                 "Komplettes herunterladen. Updates werden jetzt gestartet.");
    }
    QString frmDownloadForm_cmdDownload_Click_NoUpdates() const
    {
        // The output line of a run that ended well without fetching a file. A server list without
        // rows gets the "No updates available" message box instead.
        return t("No updates required", "Mises à jour ne sont pas requis.", "Keine Updates erforderlich");
    }
    QString frmDownloadForm_DoesNeedUpdate_newerVersion() const
    {
        // Starts with a comma because it is appended straight to the file name: "setup.dll" gives
        // "setup.dll, newer version available."
        return t(", newer version available.", ", une plus nouvelle version est disponible.",
                 ", neuere Version verfügbar.");
    }
    QString frmDownloadForm_DoesNeedUpdate_newFile() const
    {
        return t("is a new file", "est un nouveau fichier", "ist eine neue Akte");
    }
    QString frmDownloadForm_DoesNeedUpdate_uptoDate() const
    {
        return t("is up to date", "est mise à jour", "ist auf dem Laufenden");
    }
    QString frmDownloadForm_DownloadUpdates_caption() const
    {
        return t("Download Updates", "Télécharger Mises à Jour", "Updates herunterladen");
    }
    QString frmDownloadForm_DownloadUpdates_Error() const
    {
        // The output line for a listed file that the server answers with 404; the message box
        // beside it uses the FileNotFound text.
        return t("ERROR: Could not find file on server", "ERREUR: Impossible de trouver le fichier sur le serveur",
                 "FEHLER: Datei wurde auf Server nicht gefunden");
    }
    QString frmDownloadForm_DownloadUpdates_Error2() const
    {
        return t("ERROR: Could not download file", "ERREUR: Impossible de télécharger le fichier",
                 "FEHLER: Datei konnte nicht heruntergeladen werden");
    }
    QString frmDownloadForm_DownloadUpdates_Error3() const
    {
        // Written when a file's body was cut short, was empty or did not match its announced
        // length.
        return t("ERROR: Download did not complete successfully", "ERREUR: Le téléchargement n'a pas fini avec succès",
                 "FEHLER: Herunterladen konnte nicht fertig gestellt werden");
    }
    QString frmDownloadForm_DownloadUpdates_FilesUpdated() const
    {
        return t("file(s) downloaded.", "fichier(s) ont téléchargé.", "Datei(en) heruntergeladen");
    }
    QString frmDownloadForm_DownloadUpdates_msgbox() const
    {
        return t("No updates available", "Mises à jour ne sont pas disponibles", "Keine Updates verfügbar");
    }
    QString frmDownloadForm_DownloadUpdates_msgbox_FileNotComplete() const
    {
        return t("File is not complete, aborting download process",
                 "Le fichier n'est pas complet, arrêter le téléchargement",
                 "Datei ist nicht komplett, Herunterladen wird abgebrochen");
    }
    QString frmDownloadForm_DownloadUpdates_msgbox_FileNotFound() const
    {
        return t("File could not be found on server, aborting download",
                 "Impossible de trouver le fichier sur le serveur, arrêter le "
                 "téléchargement",
                 "Datei wurde auf dem Server nicht gefunden, Herunterladen wird "
                 "abgebrochen");
    }
    QString frmDownloadForm_DownloadUpdates_msgbox2() const
    {
        // Serves two cases: the server's NO_US_ACCESS answer, and a login window cancelled while
        // the files were being fetched.
        return t("File could not be downloaded, aborting download",
                 "Impossible de télécharger le fichier, arrêter le téléchargement",
                 "Datei konnte nicht heruntergeladen werden, Herunterladen wird "
                 "abgebrochen");
    }
    QString frmDownloadForm_INet_StateChanged_TooManyRedirects() const
    {
        return t("The server sent too many redirects", "Le serveur a envoyé trop de redirections",
                 "Der Server hat zu viele Weiterleitungen gesendet");
    }
    // Why a file or the list was not kept although the server answered; %1 is the file's name.
    QString frmDownloadForm_INet_StateChanged_LengthInDoubt() const
    {
        // Every wording must keep its %1: QString::arg can only put the file name where a mark
        // stands, so a translation without one would lose the name.
        return t("The server's answer leaves the length of %1 in doubt", "La réponse du serveur laisse la longueur de %1 incertaine",
                 "Die Antwort des Servers lässt die Länge von %1 offen");
    }
    QString frmDownloadForm_INet_StateChanged_EndNotSaid() const
    {
        return t("The server did not say where %1 ends", "Le serveur n'a pas indiqué où %1 se termine",
                 "Der Server hat nicht angegeben, wo %1 endet");
    }
    // %2 is the coding as the server named it.
    QString frmDownloadForm_INet_StateChanged_Encoded() const
    {
        return t("%1 came encoded (%2) although it was not asked for", "%1 est arrivé codé (%2) sans que cela ait été demandé",
                 "%1 kam kodiert (%2) an, obwohl das nicht verlangt war");
    }
    QString frmDownloadForm_INet_StateChanged_Partial() const
    {
        return t("The server sent only part of %1", "Le serveur n'a envoyé qu'une partie de %1",
                 "Der Server hat nur einen Teil von %1 gesendet");
    }
    // %2 is the status the server answered with.
    QString frmDownloadForm_INet_StateChanged_NotTheFile() const
    {
        // The marks are numbered by argument, not by place, so a translation may put them in any
        // order. With "setup.zip" and 302 the English text reads "The server answered 302 instead
        // of sending setup.zip".
        return t("The server answered %2 instead of sending %1", "Le serveur a répondu %2 au lieu d'envoyer %1",
                 "Der Server hat mit %2 geantwortet, statt %1 zu senden");
    }
    QString frmDownloadForm_RunUpdater_msgbox() const
    {
        return t("Unable to locate Updater", "Impossible de trouver l'utilitaire de mise à jour",
                 "Updates können nicht gefunden werden");
    }
    QString frmDownloadSettings_cmdEdit() const { return t("Edit", "Éditer", "Aufbereiten"); }
    QString frmDownloadSettings_cmdEdit_msgbox() const
    {
        return t("WARNING: This field should not be modified unless instructed to "
                 "do so.  Do you wish to cancel this request?",
                 "AVERTISSEMENT: Ce champ ne devrait pas être modifié à moins que "
                 "quelqu'un vous l'instruisait. Voulez-vous annuler cette demande?",
                 "ACHTUNG: Dieses Feld darf nicht verändert werden außer, wenn Sie "
                 "dazu aufgefordert werden. Möchten Sie dies löschen?");
    }
    QString frmUserPass_Caption() const { return t("Authorization", "Habilitation", "Zulassung"); }
    QString frmUserPass_cmdOk_msgbox1() const
    {
        return t("A User Name has not been entered", "Un Nom d'Utilisateur n'est pas entré",
                 "Es wurde kein Benutzername eingegeben");
    }
    QString frmUserPass_cmdOk_msgbox2() const
    {
        return t("A Password has not been entered", "Un Mot de Passe n'est pas entré",
                 "Es wurde kein Passwort eingegeben");
    }

private:
    // A new language needs a further parameter here and a further literal in every text method.
    // The values 0, 3 and -1 all give the English text.
    QString t(const char* english, const char* french, const char* german) const
    {
        // The literals are decoded as UTF-8, so this header must be saved and compiled in that
        // encoding or the accented letters come out wrong.
        return QString::fromUtf8(m_language == 1 ? french : m_language == 2 ? german : english);
    }
    // Being a reference, it makes copies of this object follow the same variable and rules out
    // assigning one object to another.
    const qint16& m_language;
};

} // namespace ardentil
