<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de" sourcelanguage="en">
<context>
    <name>AppDialogs</name>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
</context>
<context>
    <name>BackgroundWork</name>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>Corvada</name>
    <message>
        <source>%1, posted</source>
        <translation>%1, veröffentlicht</translation>
    </message>
    <message>
        <source>Refresh the open forum&apos;s posts</source>
        <translation>Die Beiträge des offenen Forums aktualisieren</translation>
    </message>
    <message>
        <source>Open the search window</source>
        <translation>Das Suchfenster öffnen</translation>
    </message>
    <message>
        <source>Quit Corvada</source>
        <translation>Corvada beenden</translation>
    </message>
    <message>
        <source>Open the documentation</source>
        <translation>Die Dokumentation öffnen</translation>
    </message>
    <message>
        <source>Download the post in focus (Enter in the posts list too)</source>
        <translation>Den Beitrag im Fokus herunterladen (auch mit der Eingabetaste in der Beitragsliste)</translation>
    </message>
    <message>
        <source>Publish the draft (&quot;Post!&quot;)</source>
        <translation>Den Entwurf veröffentlichen („Veröffentlichen!“)</translation>
    </message>
    <message>
        <source>Show the posts with the selected tags</source>
        <translation>Die Beiträge mit den ausgewählten Schlagwörtern zeigen</translation>
    </message>
    <message>
        <source>Ignore the post in view, or stop ignoring it</source>
        <translation>Den angezeigten Beitrag ignorieren oder nicht mehr ignorieren</translation>
    </message>
    <message>
        <source>Keep the open forum for offline reading</source>
        <translation>Das offene Forum zum Offline-Lesen behalten</translation>
    </message>
    <message>
        <source>Export the open forum</source>
        <translation>Das offene Forum exportieren</translation>
    </message>
    <message>
        <source>Mark all posts of the open forum as read</source>
        <translation>Alle Beiträge des offenen Forums als gelesen markieren</translation>
    </message>
    <message>
        <source>Go to the search text box</source>
        <translation>Zum Suchfeld wechseln</translation>
    </message>
    <message>
        <source>Show the next new post in the posts list</source>
        <translation>Den nächsten neuen Beitrag der Beitragsliste zeigen</translation>
    </message>
    <message>
        <source>Show the previous new post in the posts list</source>
        <translation>Den vorigen neuen Beitrag der Beitragsliste zeigen</translation>
    </message>
    <message>
        <source>Page down the post in view; at its end, show the next new post</source>
        <translation>Im angezeigten Beitrag eine Seite weiter; an seinem Ende den nächsten neuen Beitrag zeigen</translation>
    </message>
    <message>
        <source>Open the menu of the list in focus, as a right click does (the Menu key too)</source>
        <translation>Das Menü der Liste mit dem Fokus öffnen, wie ein Rechtsklick (auch die Menütaste)</translation>
    </message>
    <message>
        <source>Go to the next tab, wherever the focus is</source>
        <translation>Zur nächsten Registerkarte wechseln, wo immer der Fokus ist</translation>
    </message>
    <message>
        <source>Go to the previous tab, wherever the focus is</source>
        <translation>Zur vorigen Registerkarte wechseln, wo immer der Fokus ist</translation>
    </message>
    <message>
        <source>Pictures (*.png *.jpg *.jpeg)</source>
        <translation>Bilder (*.png *.jpg *.jpeg)</translation>
    </message>
    <message>
        <source>Write the draft named in the title box in the composer (a new post when the box is empty)</source>
        <translation>Den Entwurf mit dem Titel im Titelfeld im Editor von Corvada schreiben (einen neuen Beitrag, wenn das Feld leer ist)</translation>
    </message>
    <message>
        <source>Bold</source>
        <translation>Fett</translation>
    </message>
    <message>
        <source>Italic</source>
        <translation>Kursiv</translation>
    </message>
    <message>
        <source>Underline</source>
        <translation>Unterstrichen</translation>
    </message>
    <message>
        <source>Bulleted list, or back to plain paragraphs</source>
        <translation>Aufzählung, oder zurück zu einfachen Absätzen</translation>
    </message>
    <message>
        <source>Numbered list, or back to plain paragraphs</source>
        <translation>Nummerierte Liste, oder zurück zu einfachen Absätzen</translation>
    </message>
    <message>
        <source>Set the paragraphs in as a quotation, or back out</source>
        <translation>Die Absätze als Zitat einrücken, oder wieder ausrücken</translation>
    </message>
    <message>
        <source>Make the selection a link (asks for the address)</source>
        <translation>Die Auswahl zu einem Link machen (fragt nach der Adresse)</translation>
    </message>
    <message>
        <source>Insert a picture</source>
        <translation>Ein Bild einfügen</translation>
    </message>
    <message>
        <source>Edit the draft in the external editor</source>
        <translation>Den Entwurf im externen Editor bearbeiten</translation>
    </message>
    <message>
        <source>Lock: close the private files until the key is given again</source>
        <translation>Sperren: die privaten Dateien schließen, bis der Schlüssel wieder gegeben wird</translation>
    </message>
    <message>
        <source>Reply to the post in view (quoting the text selected in it)</source>
        <translation>Auf den angezeigten Beitrag antworten (den darin markierten Text zitieren)</translation>
    </message>
    <message>
        <source>Reply to the post in view quoting the selection, else its first paragraph</source>
        <translation>Auf den angezeigten Beitrag antworten und die Markierung zitieren, sonst seinen ersten Absatz</translation>
    </message>
</context>
<context>
    <name>CorvadaApplication</name>
    <message>
        <source>Unknown error</source>
        <translation>Unbekannter Fehler</translation>
    </message>
</context>
<context>
    <name>Credentials</name>
    <message>
        <source>Possibly credentials given was wrong</source>
        <translation>Die Zugangsdaten waren vermutlich falsch</translation>
    </message>
    <message>
        <source>Credentials are not formatted correctly</source>
        <translation>Die Zugangsdaten sind nicht richtig formatiert</translation>
    </message>
</context>
<context>
    <name>DateText</name>
    <message>
        <source>just now</source>
        <translation>gerade eben</translation>
    </message>
    <message numerus="yes">
        <source>%n minute(s) ago</source>
        <translation>
            <numerusform>vor %n Minute</numerusform>
            <numerusform>vor %n Minuten</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n hour(s) ago</source>
        <translation>
            <numerusform>vor %n Stunde</numerusform>
            <numerusform>vor %n Stunden</numerusform>
        </translation>
    </message>
    <message>
        <source>yesterday</source>
        <translation>gestern</translation>
    </message>
    <message numerus="yes">
        <source>%n day(s) ago</source>
        <translation>
            <numerusform>vor %n Tag</numerusform>
            <numerusform>vor %n Tagen</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>DraftsController</name>
    <message>
        <source>This draft does not look like it was put to use, 
are you sure you want to delete it?</source>
        <translation>Dieser Entwurf scheint nicht verwendet worden zu sein, 
möchten Sie ihn wirklich löschen?</translation>
    </message>
    <message>
        <source>This is a personal note, 
are you sure you want to delete it?</source>
        <translation>Dies ist eine persönliche Notiz, 
möchten Sie sie wirklich löschen?</translation>
    </message>
    <message>
        <source>Delete an unused draft/note?</source>
        <translation>Unbenutzten Entwurf bzw. Notiz löschen?</translation>
    </message>
    <message>
        <source>The external editor could not be started:
%1
Set the editor program in corvada.ini, section [EXTERNALAPPS], key WordPad.</source>
        <translation>Der externe Editor konnte nicht gestartet werden:
%1
Legen Sie das Editorprogramm in corvada.ini fest, Abschnitt [EXTERNALAPPS], Schlüssel WordPad.</translation>
    </message>
    <message>
        <source>Post title cannot be blank</source>
        <translation>Der Titel des Beitrags darf nicht leer sein</translation>
    </message>
    <message>
        <source>Waiting for data from external application!</source>
        <translation>Warte auf Daten vom externen Programm!</translation>
    </message>
    <message>
        <source>Toggle between Posts and Drafts
Right click when on &quot;Posts&quot; to toggle
those posts which has selected tags</source>
        <translation>Zwischen Beiträgen und Entwürfen wechseln
Rechtsklick auf „Beiträge“ blendet
die Beiträge mit den gewählten Schlagwörtern ein oder aus</translation>
    </message>
    <message>
        <source>Posts</source>
        <translation>Beiträge</translation>
    </message>
    <message>
        <source>Drafts</source>
        <translation>Entwürfe</translation>
    </message>
    <message>
        <source>Notes</source>
        <translation>Notizen</translation>
    </message>
    <message numerus="yes">
        <source>%1 (%n new)</source>
        <translation>
            <numerusform>%1 (%n neu)</numerusform>
            <numerusform>%1 (%n neu)</numerusform>
        </translation>
    </message>
    <message>
        <source>Scratch pad mode. Select a forum from the &apos;Forum tab&apos; for actual work</source>
        <translation>Notizblock-Modus. Wählen Sie im Reiter „Foren“ ein Forum, um richtig zu arbeiten</translation>
    </message>
    <message>
        <source>Title of a draft 
(not associated with any forum)</source>
        <translation>Titel eines Entwurfs 
(keinem Forum zugeordnet)</translation>
    </message>
    <message>
        <source>Title of a post</source>
        <translation>Titel eines Beitrags</translation>
    </message>
    <message>
        <source>Title of a post in this forum</source>
        <translation>Titel eines Beitrags in diesem Forum</translation>
    </message>
    <message>
        <source>Title of a draft in this forum</source>
        <translation>Titel eines Entwurfs in diesem Forum</translation>
    </message>
</context>
<context>
    <name>EditorCopy</name>
    <message>
        <source>The draft could not be handed to the editor through &quot;%1&quot;: %2</source>
        <translation>Der Entwurf konnte dem Editor nicht über &quot;%1&quot; übergeben werden: %2</translation>
    </message>
    <message>
        <source>no private scratch folder</source>
        <translation>es gibt keinen privaten Arbeitsordner</translation>
    </message>
    <message>
        <source>it cannot be read</source>
        <translation>er kann nicht gelesen werden</translation>
    </message>
    <message>
        <source>no file can be made there</source>
        <translation>dort kann keine Datei angelegt werden</translation>
    </message>
</context>
<context>
    <name>ExportForum</name>
    <message>
        <source>The export writes this forum&apos;s downloaded posts unsealed: each post as its RTF document and as an HTML page with its pictures, an index page and one PDF of the whole forum, with every post&apos;s title, author, date and tags in plain text. Anyone who can read the chosen folder can read them. The exported files are not protected by your local key, as the files Corvada keeps are: they stay readable until you delete them. Posts not downloaded on this computer are left out; the forum passphrase, your credentials and the sealed files are never written.</source>
        <translation>Der Export schreibt die heruntergeladenen Beiträge dieses Forums entsiegelt: jeden Beitrag als RTF-Dokument und als HTML-Seite mit seinen Bildern, eine Übersichtsseite und ein PDF des ganzen Forums, mit Titel, Autor, Datum und Schlagwörtern jedes Beitrags im Klartext. Wer den gewählten Ordner lesen kann, kann sie lesen. Die exportierten Dateien sind nicht wie die Dateien, die Corvada aufbewahrt, mit Ihrem lokalen Schlüssel geschützt: Sie bleiben lesbar, bis Sie sie löschen. Beiträge, die nicht auf diesem Computer heruntergeladen sind, fehlen; die Passphrase des Forums, Ihre Zugangsdaten und die versiegelten Dateien werden nie geschrieben.</translation>
    </message>
    <message>
        <source>The export writes this forum&apos;s downloaded posts unsealed: each post as its RTF document and as an HTML page with its pictures, an index page, with every post&apos;s title, author, date and tags in plain text. Anyone who can read the chosen folder can read them. The exported files are not protected by your local key, as the files Corvada keeps are: they stay readable until you delete them. Posts not downloaded on this computer are left out; the forum passphrase, your credentials and the sealed files are never written.</source>
        <translation>Der Export schreibt die heruntergeladenen Beiträge dieses Forums entsiegelt: jeden Beitrag als RTF-Dokument und als HTML-Seite mit seinen Bildern, eine Übersichtsseite, mit Titel, Autor, Datum und Schlagwörtern jedes Beitrags im Klartext. Wer den gewählten Ordner lesen kann, kann sie lesen. Die exportierten Dateien sind nicht wie die Dateien, die Corvada aufbewahrt, mit Ihrem lokalen Schlüssel geschützt: Sie bleiben lesbar, bis Sie sie löschen. Beiträge, die nicht auf diesem Computer heruntergeladen sind, fehlen; die Passphrase des Forums, Ihre Zugangsdaten und die versiegelten Dateien werden nie geschrieben.</translation>
    </message>
</context>
<context>
    <name>FailureMessage</name>
    <message>
        <source>Corvada could not reach %1. Check that this computer is online (and any proxy it needs), then try again in a while; if it keeps failing, the service may be down.

%2</source>
        <translation>Corvada konnte %1 nicht erreichen. Prüfen Sie, ob dieser Computer online ist (und jeden Proxy, den er braucht), und versuchen Sie es nach einer Weile erneut; schlägt es weiter fehl, ist der Dienst vielleicht ausgefallen.

%2</translation>
    </message>
</context>
<context>
    <name>ForumListDelegate</name>
    <message>
        <source>%1 new</source>
        <translation>%1 neu</translation>
    </message>
    <message>
        <source>not refreshed</source>
        <translation>nicht aktualisiert</translation>
    </message>
    <message>
        <source>%1, %2</source>
        <translation>%1, %2</translation>
    </message>
</context>
<context>
    <name>ForumsController</name>
    <message>
        <source>Current balance: %1 Quibs</source>
        <translation>Aktuelles Guthaben: %1 Quibs</translation>
    </message>
    <message>
        <source>Sorry, Quib Code was wrong! 
Now the browser will open our Payment gateway. 
You can purchase Quibs the there and 
then enter the Quib Code here. Thank you</source>
        <translation>Der Quib-Code war leider falsch! 
Jetzt öffnet der Browser unsere Zahlungsseite. 
Dort können Sie Quibs kaufen 
und dann den Quib-Code hier eingeben. Danke</translation>
    </message>
    <message>
        <source>Forum ID has to be alphanumeric; between 12 to 25 chars. Spaces and special characters are not allowed. Camelcase is fine. Please also note: a valid Quib Code is needed</source>
        <translation>Die Foren-ID muss aus Buchstaben und Ziffern bestehen, 12 bis 25 Zeichen lang. Leer- und Sonderzeichen sind nicht erlaubt. Binnenmajuskeln (CamelCase) sind in Ordnung. Bitte beachten Sie auch: Ein gültiger Quib-Code ist nötig</translation>
    </message>
    <message>
        <source>Both UPI fields should be have same value. Even if empty</source>
        <translation>Beide UPI-Felder sollten denselben Wert haben, auch wenn sie leer sind</translation>
    </message>
    <message>
        <source>the forum service</source>
        <translation>den Forendienst</translation>
    </message>
    <message>
        <source>Success. The forum is now created!</source>
        <translation>Erfolg. Das Forum ist jetzt angelegt!</translation>
    </message>
    <message>
        <source>Please try again
Internet timed out</source>
        <translation>Bitte versuchen Sie es erneut
Zeitüberschreitung der Internetverbindung</translation>
    </message>
    <message>
        <source>Fetching the minimum joining fee</source>
        <translation>Die Mindest-Beitrittsgebühr wird abgerufen</translation>
    </message>
    <message>
        <source>Could not refresh this forum: %1</source>
        <translation>Dieses Forum konnte nicht aktualisiert werden: %1</translation>
    </message>
    <message>
        <source>This does NOT look like a proper forum folder.
Possibly a folder was wrongly created under
the &apos;forums &apos; sub-folder in the &apos;data&apos; folder</source>
        <translation>Das sieht NICHT nach einem richtigen Forenordner aus.
Vielleicht wurde versehentlich ein Ordner
im Unterordner „forums“ des Ordners „data“ angelegt</translation>
    </message>
    <message>
        <source>Fetching the forum&apos;s description</source>
        <translation>Die Beschreibung des Forums wird abgerufen</translation>
    </message>
    <message>
        <source>Sorry, Internet error: %1 Hopefully, you can try again</source>
        <translation>Leider ein Internetfehler: %1 Hoffentlich klappt es bei einem neuen Versuch</translation>
    </message>
    <message>
        <source>Sorry, such a forum is not available
Or currently Internet access to it is flaky
You can try again. If error persists please
email us at %1</source>
        <translation>Ein solches Forum ist leider nicht verfügbar
oder der Internetzugang dorthin ist gerade unzuverlässig
Sie können es erneut versuchen. Bleibt der Fehler, schreiben Sie
uns bitte an %1</translation>
    </message>
    <message>
        <source>Forum ID has to be specified</source>
        <translation>Die Foren-ID muss angegeben werden</translation>
    </message>
    <message>
        <source>Sorry, description for this forum was not found
or there was a temporary Internet error. Please try again</source>
        <translation>Die Beschreibung dieses Forums wurde leider nicht gefunden
oder es gab einen vorübergehenden Internetfehler. Bitte versuchen Sie es erneut</translation>
    </message>
    <message>
        <source>Sorry, possibly this forum ID is wrong
Could not get the description</source>
        <translation>Vielleicht ist diese Foren-ID falsch
Die Beschreibung konnte nicht abgerufen werden</translation>
    </message>
    <message>
        <source>Forum ID cannot be empty</source>
        <translation>Die Foren-ID darf nicht leer sein</translation>
    </message>
    <message>
        <source>A directory by this forum name already exists:

%1</source>
        <translation>Ein Ordner mit diesem Forennamen existiert bereits:

%1</translation>
    </message>
    <message>
        <source>Forum ID is incorrectly formatted
Also please note: Quib Code cannot be empty</source>
        <translation>Die Foren-ID ist falsch formatiert
Bitte beachten Sie auch: Der Quib-Code darf nicht leer sein</translation>
    </message>
    <message>
        <source>Congrats! You have now joined the forum!</source>
        <translation>Glückwunsch! Sie sind dem Forum jetzt beigetreten!</translation>
    </message>
    <message>
        <source>the service sent no description</source>
        <translation>der Dienst hat keine Beschreibung gesendet</translation>
    </message>
    <message>
        <source>The description of this forum is not on this computer yet, and it could not be fetched now (%1). It is fetched again when the forum is opened.</source>
        <translation>Die Beschreibung dieses Forums ist noch nicht auf diesem Computer und konnte jetzt nicht abgerufen werden (%1). Sie wird beim nächsten Öffnen des Forums erneut abgerufen.</translation>
    </message>
    <message>
        <source>Save the credential texts to</source>
        <translation>Zugangstexte speichern in</translation>
    </message>
    <message>
        <source>The credential texts were not saved: %1</source>
        <translation>Die Zugangstexte wurden nicht gespeichert: %1</translation>
    </message>
    <message>
        <source>The credential texts of %1 are saved:
%2 for members who may post,
%3 for readers.

They are not protected by the local key: give each only to its member.</source>
        <translation>Die Zugangstexte von %1 sind gespeichert:
%2 für Mitglieder, die schreiben dürfen,
%3 für Leser.

Sie sind nicht durch den lokalen Schlüssel geschützt: Geben Sie jeden nur seinem Mitglied.</translation>
    </message>
</context>
<context>
    <name>KeepForum</name>
    <message>
        <source>The forum&apos;s index has not been fetched yet</source>
        <translation>Der Index des Forums wurde noch nicht abgerufen</translation>
    </message>
</context>
<context>
    <name>KeepOffline</name>
    <message>
        <source>Keeping the forum for offline reading</source>
        <translation>Das Forum wird zum Offline-Lesen aufbewahrt</translation>
    </message>
    <message>
        <source>Reading the forum&apos;s index...</source>
        <translation>Der Index des Forums wird gelesen …</translation>
    </message>
    <message numerus="yes">
        <source>%1 of %n post(s) kept</source>
        <translation>
            <numerusform>%1 von %n Beitrag aufbewahrt</numerusform>
            <numerusform>%1 von %n Beiträgen aufbewahrt</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 downloaded</source>
        <translation>%1 heruntergeladen</translation>
    </message>
    <message numerus="yes">
        <source>%1 of %n post(s) are kept for offline reading</source>
        <translation>
            <numerusform>%1 von %n Beitrag sind zum Offline-Lesen aufbewahrt</numerusform>
            <numerusform>%1 von %n Beiträgen sind zum Offline-Lesen aufbewahrt</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1, %n skipped for an ignore mark</source>
        <translation>
            <numerusform>%1, %n wegen einer Ignorieren-Markierung übersprungen</numerusform>
            <numerusform>%1, %n wegen einer Ignorieren-Markierung übersprungen</numerusform>
        </translation>
    </message>
    <message>
        <source>Stopped. %1</source>
        <translation>Angehalten. %1</translation>
    </message>
    <message>
        <source>Downloaded now: %1 (%2)</source>
        <translation>Jetzt heruntergeladen: %1 (%2)</translation>
    </message>
    <message>
        <source>Downloaded now: %1</source>
        <translation>Jetzt heruntergeladen: %1</translation>
    </message>
    <message>
        <source>Already there: %1</source>
        <translation>Schon vorhanden: %1</translation>
    </message>
    <message>
        <source>Not kept (%1):</source>
        <translation>Nicht aufbewahrt (%1):</translation>
    </message>
    <message>
        <source>... and %1 more</source>
        <translation>… und %1 weitere</translation>
    </message>
    <message>
        <source>Keeping the forum again continues from here.</source>
        <translation>Ein erneutes Aufbewahren des Forums macht hier weiter.</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Anhalten</translation>
    </message>
    <message>
        <source>The forum cannot be kept for offline reading: %1</source>
        <translation>Das Forum kann nicht zum Offline-Lesen aufbewahrt werden: %1</translation>
    </message>
    <message numerus="yes">
        <source>%n post(s) could not be written on this computer. The first failed with: %1</source>
        <translation>
            <numerusform>%n Beitrag konnte nicht auf diesem Computer gespeichert werden. Der Fehler: %1</numerusform>
            <numerusform>%n Beiträge konnten nicht auf diesem Computer gespeichert werden. Der erste Fehler: %1</numerusform>
        </translation>
    </message>
    <message>
        <source>Make room on the disk (or check that the program&apos;s folder can be written), then keep the forum again.</source>
        <translation>Schaffen Sie Platz auf dem Datenträger (oder prüfen Sie, ob in den Ordner des Programms geschrieben werden kann) und bewahren Sie das Forum dann erneut auf.</translation>
    </message>
    <message numerus="yes">
        <source>%n post(s): %1</source>
        <translation>
            <numerusform>%n Beitrag: %1</numerusform>
            <numerusform>%n Beiträge: %1</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>KeyWindows</name>
    <message>
        <source>The key file data/localkey.txt is missing.</source>
        <translation>Die Schlüsseldatei data/localkey.txt fehlt.</translation>
    </message>
</context>
<context>
    <name>NetworkPath</name>
    <message>
        <source>Network: through the proxy %1 (host names resolved by the proxy)</source>
        <translation>Netzwerk: über den Proxy %1 (Hostnamen löst der Proxy auf)</translation>
    </message>
    <message>
        <source>Network: through the proxy %1</source>
        <translation>Netzwerk: über den Proxy %1</translation>
    </message>
    <message>
        <source>%1, except %2</source>
        <translation>%1, außer %2</translation>
    </message>
    <message>
        <source>Network: through the proxy of the environment (%1)</source>
        <translation>Netzwerk: über den Proxy der Umgebung (%1)</translation>
    </message>
    <message>
        <source>Network: direct connections</source>
        <translation>Netzwerk: direkte Verbindungen</translation>
    </message>
</context>
<context>
    <name>OwnReplies</name>
    <message numerus="yes">
        <source>%n reply(s) to your post ‘%1’</source>
        <translation>
            <numerusform>%n Antwort auf Ihren Beitrag „%1“</numerusform>
            <numerusform>%n Antworten auf Ihren Beitrag „%1“</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>PostKeeping</name>
    <message>
        <source>The forum&apos;s passphrase could not be read: %1</source>
        <translation>Die Passphrase des Forums konnte nicht gelesen werden: %1</translation>
    </message>
    <message>
        <source>The service did not confirm membership of the forum</source>
        <translation>Der Dienst hat die Mitgliedschaft im Forum nicht bestätigt</translation>
    </message>
    <message>
        <source>A scratch file could not be written: %1</source>
        <translation>Eine Hilfsdatei konnte nicht geschrieben werden: %1</translation>
    </message>
    <message>
        <source>The post could not be unsealed with the forum&apos;s passphrase</source>
        <translation>Der Beitrag konnte mit der Passphrase des Forums nicht entsiegelt werden</translation>
    </message>
    <message>
        <source>The download was cancelled</source>
        <translation>Das Herunterladen wurde abgebrochen</translation>
    </message>
    <message>
        <source>The index names no valid content id for this post</source>
        <translation>Der Index nennt für diesen Beitrag keine gültige Inhaltskennung</translation>
    </message>
    <message>
        <source>The post could not be moved into the downloaded folder</source>
        <translation>Der Beitrag konnte nicht in den Ordner der heruntergeladenen Beiträge verschoben werden</translation>
    </message>
</context>
<context>
    <name>PostRequests</name>
    <message numerus="yes">
        <source>This forum has %n member(s); posting opens at %1.

</source>
        <translation>
            <numerusform>Dieses Forum hat %n Mitglied; Beiträge sind ab %1 möglich.

</numerusform>
            <numerusform>Dieses Forum hat %n Mitglieder; Beiträge sind ab %1 möglich.

</numerusform>
        </translation>
    </message>
    <message>
        <source>Permission was not given for next step
Contact %1 if this error persists for no reason

</source>
        <translation>Die Erlaubnis für den nächsten Schritt wurde nicht erteilt
Wenden Sie sich an %1, wenn dieser Fehler ohne Grund bestehen bleibt

</translation>
    </message>
    <message>
        <source>Currently there are not enough members in this forum
Posting is allowed ONLY after the forum has at
least the minimum members mentioned in our documentation

</source>
        <translation>Zurzeit hat dieses Forum nicht genug Mitglieder
Beiträge sind ERST möglich, wenn das Forum mindestens
die in unserer Dokumentation genannte Mitgliederzahl hat

</translation>
    </message>
    <message>
        <source>You are only a viewer
Viewers cannot post anything into this forum

</source>
        <translation>Sie sind nur Leser
Leser können in diesem Forum nichts veröffentlichen

</translation>
    </message>
    <message>
        <source>The forum is paused as setup amount 
has not yet been met.

</source>
        <translation>Das Forum ruht, weil der Einrichtungsbetrag 
noch nicht erreicht ist.

</translation>
    </message>
    <message>
        <source>There are not enough Quibs currently
available in this forum for posting.

</source>
        <translation>In diesem Forum sind zurzeit nicht genug Quibs
für einen Beitrag verfügbar.

</translation>
    </message>
    <message>
        <source>This is a system error
Please inform us. Contact %1

</source>
        <translation>Dies ist ein Systemfehler
Bitte informieren Sie uns. Kontakt: %1

</translation>
    </message>
</context>
<context>
    <name>PostsController</name>
    <message>
        <source>Downloading the post</source>
        <translation>Der Beitrag wird heruntergeladen</translation>
    </message>
    <message>
        <source>Downloading “%1”</source>
        <translation>„%1“ wird heruntergeladen</translation>
    </message>
    <message>
        <source>Served by %1</source>
        <translation>Geliefert von %1</translation>
    </message>
    <message>
        <source>Passed over %1</source>
        <translation>Übergangen: %1</translation>
    </message>
    <message>
        <source>File already available locally</source>
        <translation>Datei schon lokal vorhanden</translation>
    </message>
    <message>
        <source>This file is already on your disk
Downloading again will overwrite it

It will be surprising if you got anything different as the IPFS cloud is quite immutable (i.e always the same)</source>
        <translation>Diese Datei ist schon auf Ihrer Festplatte
Erneutes Herunterladen überschreibt sie

Es wäre überraschend, wenn Sie etwas anderes bekämen, denn die IPFS-Cloud ist praktisch unveränderlich (d. h. immer gleich)</translation>
    </message>
    <message>
        <source>Please wait... downloading from IPFS</source>
        <translation>Bitte warten … Herunterladen aus IPFS</translation>
    </message>
    <message>
        <source>This post cannot be downloaded: the index lists it with an invalid content id

[%1]</source>
        <translation>Dieser Beitrag kann nicht heruntergeladen werden: Der Index führt ihn mit einer ungültigen Inhaltskennung

[%1]</translation>
    </message>
    <message>
        <source>This post cannot be downloaded: its content id cannot be checked

[%1]
%2</source>
        <translation>Dieser Beitrag kann nicht heruntergeladen werden: Seine Inhaltskennung lässt sich nicht prüfen

[%1]
%2</translation>
    </message>
    <message>
        <source>Sorry. User does not seem to be part of the forum</source>
        <translation>Der Benutzer scheint leider nicht zum Forum zu gehören</translation>
    </message>
    <message>
        <source>There has been a glitch in the IPFS fabric!
If the error persists, please contact %1</source>
        <translation>Im IPFS-Gewebe hat es gehakt!
Wenn der Fehler bleibt, wenden Sie sich bitte an %1</translation>
    </message>
    <message>
        <source>Sorry, the RTF file could not be found
Maybe there is a temporary Internet glitch?

Check: [%1]</source>
        <translation>Die RTF-Datei wurde leider nicht gefunden
Vielleicht gibt es eine vorübergehende Internetstörung?

Prüfen Sie: [%1]</translation>
    </message>
    <message>
        <source>the forum service</source>
        <translation>den Forendienst</translation>
    </message>
    <message>
        <source>Open a forum first: the export writes the downloaded posts of the open forum</source>
        <translation>Öffnen Sie zuerst ein Forum: Der Export schreibt die heruntergeladenen Beiträge des geöffneten Forums</translation>
    </message>
    <message>
        <source>Export forum</source>
        <translation>Forum exportieren</translation>
    </message>
    <message>
        <source>%1

Choose the folder next. Go on?</source>
        <translation>%1

Als Nächstes wählen Sie den Ordner. Weiter?</translation>
    </message>
    <message>
        <source>Also write one PDF of the whole forum?

%1</source>
        <translation>Zusätzlich ein PDF des ganzen Forums schreiben?

%1</translation>
    </message>
    <message>
        <source>The export did not complete: %1</source>
        <translation>Der Export wurde nicht abgeschlossen: %1</translation>
    </message>
    <message numerus="yes">
        <source>Exported %n post(s) to %1
Open index.html there.</source>
        <translation>
            <numerusform>%n Beitrag nach %1 exportiert
Öffnen Sie dort index.html.</numerusform>
            <numerusform>%n Beiträge nach %1 exportiert
Öffnen Sie dort index.html.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n post(s) of the forum are not downloaded on this computer and were left out.</source>
        <translation>
            <numerusform>%n Beitrag des Forums ist nicht auf diesem Computer heruntergeladen und fehlt.</numerusform>
            <numerusform>%n Beiträge des Forums sind nicht auf diesem Computer heruntergeladen und fehlen.</numerusform>
        </translation>
    </message>
    <message>
        <source>Export…</source>
        <translation>Exportieren …</translation>
    </message>
    <message>
        <source>Export the forum to</source>
        <translation>Forum exportieren nach</translation>
    </message>
    <message>
        <source>Could not refresh the index
Please try again</source>
        <translation>Der Index konnte nicht aktualisiert werden
Bitte versuchen Sie es erneut</translation>
    </message>
    <message>
        <source>Refreshing the index</source>
        <translation>Der Index wird aktualisiert</translation>
    </message>
    <message>
        <source>There is a problem accessing this Forum: [%1]
Are you sure, you are member of that forum?</source>
        <translation>Beim Zugriff auf dieses Forum gibt es ein Problem: [%1]
Sind Sie sicher, dass Sie Mitglied dieses Forums sind?</translation>
    </message>
    <message>
        <source>Current balance: %1 Quibs</source>
        <translation>Aktuelles Guthaben: %1 Quibs</translation>
    </message>
    <message>
        <source>Keep for offline reading…</source>
        <translation>Zum Offline-Lesen aufbewahren …</translation>
    </message>
    <message>
        <source>Open a forum first: its posts are kept for offline reading</source>
        <translation>Öffnen Sie zuerst ein Forum: Seine Beiträge werden zum Offline-Lesen aufbewahrt</translation>
    </message>
    <message>
        <source>Mark all as read</source>
        <translation>Alle als gelesen markieren</translation>
    </message>
    <message>
        <source>%1 - %2</source>
        <comment>post title - date</comment>
        <translation>%1 – %2</translation>
    </message>
    <message>
        <source>%1
Dbl-Click to apply ignore status to all posts from this author</source>
        <translation>%1
Doppelklick ignoriert alle Beiträge dieses Autors bzw. hebt das auf</translation>
    </message>
    <message>
        <source>This post is currently ignored</source>
        <translation>Dieser Beitrag wird zurzeit ignoriert</translation>
    </message>
    <message>
        <source>File not yet downloaded from IPFS cloud. Double click to download it</source>
        <translation>Die Datei ist noch nicht aus der IPFS-Cloud heruntergeladen. Doppelklicken Sie, um sie herunterzuladen</translation>
    </message>
    <message>
        <source>Currently no Forum has been selected.
Though you can create rough RTF files here
None of them can be posted to the cloud</source>
        <translation>Zurzeit ist kein Forum ausgewählt.
Sie können hier zwar RTF-Entwürfe anlegen,
aber keiner davon kann in die Cloud gestellt werden</translation>
    </message>
    <message>
        <source>No tags?</source>
        <translation>Keine Schlagwörter?</translation>
    </message>
    <message>
        <source>You have not set any tag!
Are you sure you still want to post?</source>
        <translation>Sie haben kein Schlagwort gewählt!
Möchten Sie den Beitrag trotzdem veröffentlichen?</translation>
    </message>
    <message>
        <source>Publishing the post</source>
        <translation>Der Beitrag wird veröffentlicht</translation>
    </message>
    <message>
        <source>Sorry, no post can be greater than %1 bytes</source>
        <translation>Kein Beitrag darf größer als %1 Bytes sein</translation>
    </message>
    <message>
        <source>The same content was previously uploaded:
[%1]

If you still want to upload, please make some changes and try again. This system will NOT allow uploading exactly the same content that was previously used.</source>
        <translation>Derselbe Inhalt wurde schon einmal hochgeladen:
[%1]

Wenn Sie ihn trotzdem hochladen möchten, ändern Sie bitte etwas und versuchen Sie es erneut. Dieses System erlaubt NICHT, genau denselben Inhalt noch einmal hochzuladen.</translation>
    </message>
    <message>
        <source>There was an error pinning to the IPFS cloud
Please contact %1</source>
        <translation>Beim Anheften an die IPFS-Cloud ist ein Fehler aufgetreten
Bitte wenden Sie sich an %1</translation>
    </message>
    <message>
        <source>Your post [%1] was published in the forum %2</source>
        <translation>Ihr Beitrag [%1] wurde im Forum %2 veröffentlicht</translation>
    </message>
    <message>
        <source>Author: %1</source>
        <translation>Autor: %1</translation>
    </message>
    <message>
        <source>not refreshed: %1</source>
        <translation>nicht aktualisiert: %1</translation>
    </message>
    <message>
        <source>Sorry, but the following draft is not available: 

[%1]

Did you save it? Our system creates a filename from the title and expects it to have an extension of .rtf (such as files saved by %2)</source>
        <translation>Der folgende Entwurf ist leider nicht verfügbar: 

[%1]

Haben Sie ihn gespeichert? Unser System bildet aus dem Titel einen Dateinamen und erwartet die Endung .rtf (wie bei Dateien, die %2 speichert)</translation>
    </message>
    <message>
        <source>This post could not be downloaded now: %1
Double click to try again</source>
        <translation>Dieser Beitrag konnte jetzt nicht heruntergeladen werden: %1
Doppelklicken Sie, um es erneut zu versuchen</translation>
    </message>
    <message>
        <source>Sort by</source>
        <translation>Sortieren nach</translation>
    </message>
    <message>
        <source>Index order</source>
        <translation>Reihenfolge des Index</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Titel</translation>
    </message>
    <message>
        <source>Author</source>
        <translation>Autor</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Datum</translation>
    </message>
    <message>
        <source>In reply to %1</source>
        <translation>Antwort auf %1</translation>
    </message>
    <message>
        <source>In reply to %1 by %2</source>
        <translation>Antwort auf %1 von %2</translation>
    </message>
    <message>
        <source>Show conversations</source>
        <translation>Unterhaltungen zeigen</translation>
    </message>
    <message>
        <source>%1, %2</source>
        <comment>reply title, date</comment>
        <translation>%1, %2</translation>
    </message>
    <message>
        <source>%1 by %2, %3</source>
        <comment>reply title by author, date</comment>
        <translation>%1 von %2, %3</translation>
    </message>
    <message numerus="yes">
        <source>%n reply(s)</source>
        <translation>
            <numerusform>%n Antwort</numerusform>
            <numerusform>%n Antworten</numerusform>
        </translation>
    </message>
    <message>
        <source>Replies to this post</source>
        <translation>Antworten auf diesen Beitrag</translation>
    </message>
    <message>
        <source>Reply</source>
        <translation>Antworten</translation>
    </message>
    <message>
        <source>Quote</source>
        <translation>Zitieren</translation>
    </message>
</context>
<context>
    <name>PostsListModel</name>
    <message>
        <source>, new</source>
        <translation>, neu</translation>
    </message>
    <message>
        <source>, ignored</source>
        <translation>, ignoriert</translation>
    </message>
    <message>
        <source>not disclosed</source>
        <translation>nicht angegeben</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Titel</translation>
    </message>
    <message>
        <source>Author</source>
        <translation>Autor</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Datum</translation>
    </message>
    <message>
        <source>, kept</source>
        <translation>, gespeichert</translation>
    </message>
    <message numerus="yes">
        <source>%n reply(s)</source>
        <translation>
            <numerusform>%n Antwort</numerusform>
            <numerusform>%n Antworten</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 (%2, %3, last %4)</source>
        <comment>title (replies, new replies, latest reply&apos;s date)</comment>
        <translation>%1 (%2, %3, zuletzt %4)</translation>
    </message>
    <message numerus="yes">
        <source>%n new</source>
        <translation>
            <numerusform>%n neue</numerusform>
            <numerusform>%n neue</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 (%2, last %3)</source>
        <comment>title (replies, latest reply&apos;s date)</comment>
        <translation>%1 (%2, zuletzt %3)</translation>
    </message>
    <message>
        <source>, reply at level %1</source>
        <translation>, Antwort auf Ebene %1</translation>
    </message>
    <message>
        <source>, collapsed</source>
        <translation>, zugeklappt</translation>
    </message>
</context>
<context>
    <name>PublishFlow</name>
    <message>
        <source>The pinning service %1 answered with no address, which is not the address of the post it was sent. The post was not registered and nothing was spent.</source>
        <translation>Der Pinning-Dienst %1 hat ohne Adresse geantwortet, also nicht mit der Adresse des gesendeten Beitrags. Der Beitrag wurde nicht registriert und nichts wurde ausgegeben.</translation>
    </message>
    <message>
        <source>The pinning service %1 answered with the address %2, which is not the address of the post it was sent. The post was not registered and nothing was spent.</source>
        <translation>Der Pinning-Dienst %1 hat mit der Adresse %2 geantwortet, die nicht die Adresse des gesendeten Beitrags ist. Der Beitrag wurde nicht registriert und nichts wurde ausgegeben.</translation>
    </message>
    <message>
        <source>the forum service</source>
        <translation>den Forendienst</translation>
    </message>
    <message>
        <source>the forum service (%1)</source>
        <translation>den Forendienst (%1)</translation>
    </message>
    <message>
        <source>the pinning service %1</source>
        <translation>den Pinning-Dienst %1</translation>
    </message>
    <message>
        <source>Could not get the index file for %1
Please contact %2</source>
        <translation>Die Indexdatei für %1 konnte nicht abgerufen werden
Bitte wenden Sie sich an %2</translation>
    </message>
    <message>
        <source>The forum service could not ask its IPFS node whether the post is stored there: the node is down, busy or failing. The post was not registered and nothing was spent. Try again in a while.</source>
        <translation>Der Forendienst konnte seinen IPFS-Knoten nicht fragen, ob der Beitrag dort gespeichert ist: Der Knoten ist ausgefallen, ausgelastet oder gestört. Der Beitrag wurde nicht registriert und nichts wurde ausgegeben. Versuchen Sie es nach einer Weile erneut.</translation>
    </message>
    <message>
        <source>The forum service&apos;s IPFS node gave an answer that does not show it holds the post. The post was not registered and nothing was spent. If this keeps happening, please contact %1.</source>
        <translation>Der IPFS-Knoten des Forendienstes hat eine Antwort gegeben, die nicht zeigt, dass er den Beitrag hält. Der Beitrag wurde nicht registriert und nichts wurde ausgegeben. Wenn das wiederholt geschieht, wenden Sie sich bitte an %1.</translation>
    </message>
    <message>
        <source>The forum service failed while registering the post. Try again in a while; if it keeps failing, please contact %1.</source>
        <translation>Beim Registrieren des Beitrags ist im Forendienst ein Fehler aufgetreten. Versuchen Sie es nach einer Weile erneut; schlägt es weiter fehl, wenden Sie sich bitte an %1.</translation>
    </message>
    <message>
        <source>The forum service does not find the post among the pinned content, so it did not register it, and nothing was spent. Try again in a while; if it keeps failing, please contact %1.</source>
        <translation>Der Forendienst findet den Beitrag nicht unter den angehefteten Inhalten; er hat ihn daher nicht registriert, und nichts wurde ausgegeben. Versuchen Sie es nach einer Weile erneut; schlägt es weiter fehl, wenden Sie sich bitte an %1.</translation>
    </message>
    <message>
        <source>The forum %1 already lists this post. Nothing was spent.</source>
        <translation>Das Forum %1 führt diesen Beitrag bereits. Nichts wurde ausgegeben.</translation>
    </message>
    <message>
        <source>There are not enough Quibs in the forum %1 to pay for the post. The post was not registered and nothing was spent.</source>
        <translation>Im Forum %1 sind nicht genug Quibs, um den Beitrag zu bezahlen. Der Beitrag wurde nicht registriert und nichts wurde ausgegeben.</translation>
    </message>
    <message>
        <source>The creator of the forum %1 has paused it. The post was not registered and nothing was spent.</source>
        <translation>Der Ersteller des Forums %1 hat es pausiert. Der Beitrag wurde nicht registriert und nichts wurde ausgegeben.</translation>
    </message>
    <message>
        <source>The forum service says this computer is not a member of the forum %1. The post was not registered and nothing was spent.</source>
        <translation>Laut Forendienst ist dieser Computer kein Mitglied des Forums %1. Der Beitrag wurde nicht registriert und nichts wurde ausgegeben.</translation>
    </message>
    <message>
        <source>The forum service could not read the post&apos;s address %1. The post was not registered and nothing was spent. Please contact %2.</source>
        <translation>Der Forendienst konnte die Adresse %1 des Beitrags nicht lesen. Der Beitrag wurde nicht registriert und nichts wurde ausgegeben. Bitte wenden Sie sich an %2.</translation>
    </message>
    <message>
        <source>The forum service did not register the post (%1). Nothing was spent. Please contact %2.</source>
        <translation>Der Forendienst hat den Beitrag nicht registriert (%1). Nichts wurde ausgegeben. Bitte wenden Sie sich an %2.</translation>
    </message>
    <message>
        <source>The exchange with %1 failed: %2</source>
        <translation>Die Anfrage an %1 ist fehlgeschlagen: %2</translation>
    </message>
</context>
<context>
    <name>Quotation</name>
    <message>
        <source>%1 wrote on %2:</source>
        <translation>%1 schrieb am %2:</translation>
    </message>
    <message>
        <source>%1 wrote:</source>
        <translation>%1 schrieb:</translation>
    </message>
    <message>
        <source>A member who is not named wrote on %1:</source>
        <translation>Ein nicht genanntes Mitglied schrieb am %1:</translation>
    </message>
    <message>
        <source>A member who is not named wrote:</source>
        <translation>Ein nicht genanntes Mitglied schrieb:</translation>
    </message>
</context>
<context>
    <name>RefreshRound</name>
    <message>
        <source>The service sent no index</source>
        <translation>Der Dienst hat keinen Index gesendet</translation>
    </message>
    <message>
        <source>Stopped</source>
        <translation>Angehalten</translation>
    </message>
    <message numerus="yes">
        <source>%1: %n new post(s)</source>
        <translation>
            <numerusform>%1: %n neuer Beitrag</numerusform>
            <numerusform>%1: %n neue Beiträge</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>RichViews</name>
    <message>
        <source>Sorry. ONLY RTF files can be loaded</source>
        <translation>Es können NUR RTF-Dateien geladen werden</translation>
    </message>
</context>
<context>
    <name>SampleForum</name>
    <message>
        <source>TheZanyJournal is a simple example of a forum. Most of the content in this is just nonsensical parody but you can get a rough idea on how a forum works.

You can delete this forum&apos;s folder later</source>
        <translation>TheZanyJournal ist ein einfaches Beispiel für ein Forum. Der Inhalt ist größtenteils unsinnige Parodie, aber Sie bekommen einen groben Eindruck davon, wie ein Forum funktioniert.

Den Ordner dieses Forums können Sie später löschen</translation>
    </message>
</context>
<context>
    <name>SearchScope</name>
    <message>
        <source>Search notes</source>
        <translation>Notizen durchsuchen</translation>
    </message>
    <message>
        <source>Search drafts of [%1]</source>
        <translation>Entwürfe von [%1] durchsuchen</translation>
    </message>
    <message>
        <source>Search posts of [%1]</source>
        <translation>Beiträge von [%1] durchsuchen</translation>
    </message>
</context>
<context>
    <name>Steps</name>
    <message>
        <source>Checking membership</source>
        <translation>Mitgliedschaft wird geprüft</translation>
    </message>
    <message>
        <source>Downloading</source>
        <translation>Herunterladen</translation>
    </message>
    <message>
        <source>Sealing</source>
        <translation>Versiegeln</translation>
    </message>
    <message>
        <source>Asking permission</source>
        <translation>Erlaubnis wird eingeholt</translation>
    </message>
    <message>
        <source>Uploading</source>
        <translation>Hochladen</translation>
    </message>
    <message>
        <source>Registering</source>
        <translation>Registrieren</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>Create/Join</source>
        <translation>Anlegen/Beitreten</translation>
    </message>
    <message>
        <source>Forums</source>
        <translation>Foren</translation>
    </message>
    <message>
        <source>Notes</source>
        <translation>Notizen</translation>
    </message>
    <message>
        <source>Creators can stop/restart membership<byte value="xd"/>
and also pause/resume the forum.<byte value="xd"/>
Clicking here will open a web page</source>
        <translation>Gründer können die Mitgliedschaft stoppen/neu starten<byte value="xd"/>
und das Forum pausieren/fortsetzen.<byte value="xd"/>
Ein Klick hier öffnet eine Webseite</translation>
    </message>
    <message>
        <source>Do read the documentation at least once</source>
        <translation>Lesen Sie die Dokumentation mindestens einmal</translation>
    </message>
    <message>
        <source>Read our extensive FAQ. It should answer all your questions</source>
        <translation>Lesen Sie unsere ausführlichen FAQ. Sie sollten all Ihre Fragen beantworten</translation>
    </message>
    <message>
        <source>Our pricing is very affordable!</source>
        <translation>Unsere Preise sind sehr günstig!</translation>
    </message>
    <message>
        <source>This will give a brief idea of who we are<byte value="xd"/>
and it will also take you to your own notes here</source>
        <translation>Hier erfahren Sie kurz, wer wir sind,<byte value="xd"/>
und kommen auch zu Ihren eigenen Notizen</translation>
    </message>
    <message>
        <source>Dbl click to Show/Hide Corvada</source>
        <translation>Doppelklick zeigt/verbirgt Corvada</translation>
    </message>
    <message>
        <source>List of forums you have created/joined<byte value="xd"/>
Double-click to select it (will refresh too)<byte value="xd"/>
Click to see local description</source>
        <translation>Liste der Foren, die Sie angelegt haben oder denen Sie beigetreten sind<byte value="xd"/>
Doppelklick wählt eines aus (und aktualisiert es)<byte value="xd"/>
Klick zeigt die lokale Beschreibung</translation>
    </message>
    <message>
        <source>Description of the selected forum (This is readonly)</source>
        <translation>Beschreibung des gewählten Forums (nur lesbar)</translation>
    </message>
    <message>
        <source>Descriptions should be clear on what<byte value="xd"/>
the forum does and how much it costs<byte value="xd"/>
to join. If you are not happy, you should <byte value="xd"/>
NOT join the forum. Report bad forums<byte value="xd"/>
to %1 </source>
        <translation>Beschreibungen sollten klar sagen, was<byte value="xd"/>
das Forum tut und was der Beitritt<byte value="xd"/>
kostet. Wenn Sie nicht zufrieden sind, treten Sie <byte value="xd"/>
dem Forum NICHT bei. Melden Sie schlechte Foren<byte value="xd"/>
an %1 </translation>
    </message>
    <message>
        <source>Use %1 for a free email alias</source>
        <translation>Nutzen Sie %1 für eine kostenlose E-Mail-Alias-Adresse</translation>
    </message>
    <message>
        <source>Quibs are our internal currency (tokens).<byte value="xd"/>
Buy Quibs, get a Quib code and<byte value="xd"/>
use that code to make a payment</source>
        <translation>Quibs sind unsere interne Währung (Token).<byte value="xd"/>
Kaufen Sie Quibs, erhalten Sie einen Quib-Code und<byte value="xd"/>
bezahlen Sie mit diesem Code</translation>
    </message>
    <message>
        <source>Create a forum</source>
        <translation>Ein Forum anlegen</translation>
    </message>
    <message>
        <source>Use CamelCase (UpperCase &amp; LowerCase) <byte value="xd"/>
Only alphanumeric, without spaces. <byte value="xd"/>
Length: 12 to 25 characters</source>
        <translation>Verwenden Sie CamelCase (Groß- &amp; Kleinbuchstaben) <byte value="xd"/>
Nur Buchstaben und Ziffern, ohne Leerzeichen. <byte value="xd"/>
Länge: 12 bis 25 Zeichen</translation>
    </message>
    <message>
        <source>Enter Quib Code here</source>
        <translation>Quib-Code hier eingeben</translation>
    </message>
    <message>
        <source>Purchase Quibs* here</source>
        <translation>Quibs* hier kaufen</translation>
    </message>
    <message>
        <source>You need not deposit all the setup Quibs.  The balance will get collected from those who join the forum later.</source>
        <translation>Sie müssen nicht alle Einrichtungs-Quibs einzahlen.  Der Rest wird von denen eingesammelt, die dem Forum später beitreten.</translation>
    </message>
    <message>
        <source>Value is in Indian Rupees. <byte value="xd"/>
Rs 100 is ~0.14 USD <byte value="xd"/>
Note our payment gateway accepts most currencies</source>
        <translation>Der Wert ist in indischen Rupien. <byte value="xd"/>
100 Rs sind ~0,14 USD <byte value="xd"/>
Unser Zahlungsdienst nimmt die meisten Währungen an</translation>
    </message>
    <message>
        <source>A new forum is activated ONLY after 3 members.<byte value="xd"/>
That value here is the limit below which IDs are hidden.<byte value="xd"/>
Read documentation and/or FAQ</source>
        <translation>Ein neues Forum wird ERST ab 3 Mitgliedern aktiv.<byte value="xd"/>
Dieser Wert ist die Grenze, unter der IDs verborgen bleiben.<byte value="xd"/>
Lesen Sie die Dokumentation und/oder die FAQ</translation>
    </message>
    <message>
        <source>members</source>
        <translation>Mitgliedern</translation>
    </message>
    <message>
        <source>Click to enter the description and then confirm creation</source>
        <translation>Klicken Sie, um die Beschreibung einzugeben und dann das Anlegen zu bestätigen</translation>
    </message>
    <message>
        <source>To invite others, make sure you give them the right forum credentials. Two types of forum credentials (editor or viewer) would be saved. They are saved on this computer when the forum is created. Look under the data folder of this utility on this computer.  Read docs for details</source>
        <translation>Um andere einzuladen, geben Sie ihnen die richtigen Forenzugangsdaten. Zwei Arten von Forenzugangsdaten (Autor oder Leser) werden gespeichert. Sie werden auf diesem Computer gespeichert, wenn das Forum angelegt wird. Sehen Sie im Datenordner dieses Programms auf diesem Computer nach.  Einzelheiten stehen in der Dokumentation</translation>
    </message>
    <message>
        <source>** The current setup fee is mentioned at our pricing page. Click here for the current pricing.</source>
        <translation>** Die aktuelle Einrichtungsgebühr steht auf unserer Preisseite. Klicken Sie hier für die aktuellen Preise.</translation>
    </message>
    <message>
        <source>Our pricing is affordable, and flexible</source>
        <translation>Unsere Preise sind günstig und flexibel</translation>
    </message>
    <message>
        <source>Join a forum</source>
        <translation>Einem Forum beitreten</translation>
    </message>
    <message>
        <source>Enter the ID of forum you want to join</source>
        <translation>Geben Sie die ID des Forums ein, dem Sie beitreten möchten</translation>
    </message>
    <message>
        <source>Read the description</source>
        <translation>Beschreibung lesen</translation>
    </message>
    <message>
        <source>Enter Quib code here</source>
        <translation>Quib-Code hier eingeben</translation>
    </message>
    <message>
        <source>Each forum creator would have set the minimum joining fee.  Read the description of the forum using the link above before you join!</source>
        <translation>Jeder Forengründer hat eine Mindest-Beitrittsgebühr festgelegt.  Lesen Sie vor dem Beitritt die Beschreibung des Forums über den Link oben!</translation>
    </message>
    <message>
        <source>Paste the Forum credentials (either editor or viewer)<byte value="xd"/>
IMPORTANT: Do NOT add anything extra!</source>
        <translation>Fügen Sie die Forenzugangsdaten ein (Autor oder Leser)<byte value="xd"/>
WICHTIG: Fügen Sie NICHTS weiter hinzu!</translation>
    </message>
    <message>
        <source>Join the forum. Paste the correct credentials <byte value="xd"/>
you got from the forum creator.<byte value="xd"/>
Do NOT add anything extra!</source>
        <translation>Dem Forum beitreten. Fügen Sie die richtigen Zugangsdaten ein, <byte value="xd"/>
die Sie vom Forengründer bekommen haben.<byte value="xd"/>
Fügen Sie NICHTS weiter hinzu!</translation>
    </message>
    <message>
        <source>*Quibs are our internal currency (aka tokens)<byte value="xd"/>
100 Quibs  = 1 Indian Rupee. (~$0.14 USD)<byte value="xd"/>
So for depositing 100 Rupees, you should<byte value="xd"/>
get a Quib Code for 10000 Quibs</source>
        <translation>*Quibs sind unsere interne Währung (auch Token genannt)<byte value="xd"/>
100 Quibs  = 1 indische Rupie. (~0,14 USD)<byte value="xd"/>
Wenn Sie 100 Rupien einzahlen, sollten Sie<byte value="xd"/>
einen Quib-Code über 10000 Quibs erhalten</translation>
    </message>
    <message>
        <source>Search downloaded forum posts or drafts</source>
        <translation>Heruntergeladene Forenbeiträge oder Entwürfe durchsuchen</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Aktualisieren</translation>
    </message>
    <message>
        <source>Click here to refresh posts</source>
        <translation>Klicken Sie hier, um die Beiträge zu aktualisieren</translation>
    </message>
    <message>
        <source>Credit balance: 0 Quibs</source>
        <translation>Guthaben: 0 Quibs</translation>
    </message>
    <message>
        <source>Add Quibs into this forum:</source>
        <translation>Quibs diesem Forum gutschreiben:</translation>
    </message>
    <message>
        <source>Click here to add the Quibs represented by <byte value="xd"/>
the Quib Code in the box, into this Forum</source>
        <translation>Klicken Sie hier, um die Quibs des Quib-Codes <byte value="xd"/>
im Feld diesem Forum gutzuschreiben</translation>
    </message>
    <message>
        <source>Enter quib code here. Double click to add the quibs into this forum</source>
        <translation>Quib-Code hier eingeben. Doppelklick schreibt die Quibs diesem Forum gut</translation>
    </message>
    <message>
        <source>Drafts</source>
        <translation>Entwürfe</translation>
    </message>
    <message>
        <source>Search the data files</source>
        <translation>Die Datendateien durchsuchen</translation>
    </message>
    <message>
        <source>Double click to download post from IPFS cloud</source>
        <translation>Doppelklick lädt den Beitrag aus der IPFS-Cloud herunter</translation>
    </message>
    <message>
        <source>List all current drafts<byte value="xd"/>
Asterix means the article was already posted.<byte value="xd"/>
Right click on draft, to delete it</source>
        <translation>Alle aktuellen Entwürfe<byte value="xd"/>
Ein Sternchen heißt, dass der Artikel schon veröffentlicht wurde.<byte value="xd"/>
Rechtsklick auf einen Entwurf löscht ihn</translation>
    </message>
    <message>
        <source>TitleOfPost</source>
        <translation>TitelDesBeitrags</translation>
    </message>
    <message>
        <source>If checked, this post is ignored</source>
        <translation>Wenn angehakt, wird dieser Beitrag ignoriert</translation>
    </message>
    <message>
        <source>Double click to apply ignore status to all entries by this author</source>
        <translation>Doppelklick ignoriert alle Einträge dieses Autors bzw. hebt das auf</translation>
    </message>
    <message>
        <source>The current topic is shown here. It is readonly.<byte value="xd"/>
To create new content, give a title below and <byte value="xd"/>
press create/edit. Once you are ready, then Post!</source>
        <translation>Hier wird das aktuelle Thema gezeigt. Es ist nur lesbar.<byte value="xd"/>
Für neue Inhalte geben Sie unten einen Titel ein und <byte value="xd"/>
drücken Anlegen/Bearbeiten. Wenn Sie fertig sind, dann Veröffentlichen!</translation>
    </message>
    <message>
        <source>Tags</source>
        <translation>Schlagwörter</translation>
    </message>
    <message>
        <source>Click here to show posts that match at least the selected tags</source>
        <translation>Klicken Sie hier, um Beiträge zu zeigen, die mindestens die gewählten Schlagwörter tragen</translation>
    </message>
    <message>
        <source>Ctrl-click to select multiple tags. <byte value="xd"/>
Double click to show posts with that tag<byte value="xd"/>
Right click to delete newly created tag</source>
        <translation>Strg-Klick wählt mehrere Schlagwörter. <byte value="xd"/>
Doppelklick zeigt die Beiträge mit diesem Schlagwort<byte value="xd"/>
Rechtsklick löscht ein neu angelegtes Schlagwort</translation>
    </message>
    <message>
        <source>Enter new tag thougtfully. Create only if you <byte value="xd"/>
want a finer facet in the post you are creating</source>
        <translation>Legen Sie neue Schlagwörter mit Bedacht an. Nur wenn Sie <byte value="xd"/>
eine feinere Einordnung des Beitrags brauchen, den Sie schreiben</translation>
    </message>
    <message>
        <source>Click to create a new tag</source>
        <translation>Klicken Sie, um ein neues Schlagwort anzulegen</translation>
    </message>
    <message>
        <source>Title of new post</source>
        <translation>Titel des neuen Beitrags</translation>
    </message>
    <message>
        <source>Opens an external RTF editor. <byte value="xd"/>
This utility will be suspended till you return!<byte value="xd"/>
Switch to &quot;Post&quot; mode, to send this to the forum</source>
        <translation>Öffnet einen externen RTF-Editor. <byte value="xd"/>
Dieses Programm wartet, bis Sie zurückkommen!<byte value="xd"/>
Wechseln Sie in den Modus „Beiträge“, um dies an das Forum zu senden</translation>
    </message>
    <message>
        <source>Check selected tags and contents before posting!<byte value="xd"/>
Switch to &quot;Drafts&quot; mode in order to edit this </source>
        <translation>Prüfen Sie die gewählten Schlagwörter und den Inhalt vor dem Veröffentlichen!<byte value="xd"/>
Wechseln Sie in den Modus „Entwürfe“, um dies zu bearbeiten </translation>
    </message>
    <message>
        <source>Scratch pad mode. Select a forum from the &apos;Forum tab&apos; for actual work</source>
        <translation>Notizblock-Modus. Wählen Sie im Reiter „Foren“ ein Forum, um richtig zu arbeiten</translation>
    </message>
    <message>
        <source>Critical error. Important file: corvada.ini is missing
Download the full archive of the Corvada client application
from %1</source>
        <translation>Kritischer Fehler. Wichtige Datei: corvada.ini fehlt
Laden Sie das vollständige Archiv des Corvada-Programms
von %1 herunter</translation>
    </message>
    <message>
        <source>The application has been minimized into the system tray
Double click on its icon there to show it again

Modify value of &quot;showminimwarn&quot; to 0 inside corvada.ini then this dialog will not be shown again, from next session</source>
        <translation>Das Programm wurde in den Infobereich minimiert
Doppelklicken Sie dort auf sein Symbol, um es wieder zu zeigen

Setzen Sie „showminimwarn“ in corvada.ini auf 0, dann erscheint dieser Hinweis ab der nächsten Sitzung nicht mehr</translation>
    </message>
    <message>
        <source>Show/Hide Corvada</source>
        <translation>Corvada zeigen/verbergen</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is an invalid integer</source>
        <translation>„%1“ ist keine gültige ganze Zahl</translation>
    </message>
    <message>
        <source>Sections</source>
        <translation>Bereiche</translation>
    </message>
    <message>
        <source>&amp;Control forum</source>
        <translation>Forum &amp;steuern</translation>
    </message>
    <message>
        <source>&amp;Documentation</source>
        <translation>&amp;Dokumentation</translation>
    </message>
    <message>
        <source>Fa&amp;q</source>
        <translation>F&amp;AQ</translation>
    </message>
    <message>
        <source>&amp;Pricing</source>
        <translation>&amp;Preise</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>Ü&amp;ber</translation>
    </message>
    <message>
        <source>Forum description</source>
        <translation>Forenbeschreibung</translation>
    </message>
    <message>
        <source>Forum &amp;ID:</source>
        <translation>Foren-&amp;ID:</translation>
    </message>
    <message>
        <source>Deposit &amp;setup fee** Enter Quib Code:</source>
        <translation>Einrichtungsgebühr ein&amp;zahlen** Quib-Code eingeben:</translation>
    </message>
    <message>
        <source>Set mi&amp;nimum joining fee ( &gt;= 100 rupees) for new members. Creators from India get a commission for each member added</source>
        <translation>&amp;Mindest-Beitrittsgebühr ( &gt;= 100 Rupien) für neue Mitglieder festlegen. Gründer aus Indien erhalten für jedes neue Mitglied eine Provision</translation>
    </message>
    <message>
        <source>Show &amp;user IDs after </source>
        <translation>Ben&amp;utzer-IDs zeigen ab </translation>
    </message>
    <message>
        <source>Minimum joining fee in rupees</source>
        <translation>Mindest-Beitrittsgebühr in Rupien</translation>
    </message>
    <message>
        <source>Show user IDs after this many members</source>
        <translation>Benutzer-IDs ab dieser Mitgliederzahl zeigen</translation>
    </message>
    <message>
        <source>One final step to c&amp;reate a forum!</source>
        <translation>Ein letzter Schritt, um ein Forum a&amp;nzulegen!</translation>
    </message>
    <message>
        <source>&amp;Forum ID:</source>
        <translation>&amp;Foren-ID:</translation>
    </message>
    <message>
        <source>Deposit joinin&amp;g fee. Enter Quib Code:</source>
        <translation>Beitrittsgebühr einzahlen. &amp;Quib-Code eingeben:</translation>
    </message>
    <message>
        <source>E&amp;mail (optional. for notifications)</source>
        <translation>&amp;E-Mail (optional, für Benachrichtigungen)</translation>
    </message>
    <message>
        <source>&amp;Enter forum credentials (editor or viewer)</source>
        <translation>Forenzugangsdaten ein&amp;geben (Autor oder Leser)</translation>
    </message>
    <message>
        <source>One final step to &amp;join a forum</source>
        <translation>Ein letzter Schritt, um einem Forum beizu&amp;treten</translation>
    </message>
    <message>
        <source>The Quibs this forum holds. Activate it to buy Quibs at the payment gateway, then enter the Quib code in the box beside it.</source>
        <translation>Die Quibs dieses Forums. Aktivieren Sie es, um Quibs beim Zahlungsdienst zu kaufen, und geben Sie dann den Quib-Code in das Feld daneben ein.</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Suchen</translation>
    </message>
    <message>
        <source>Posts</source>
        <translation>Beiträge</translation>
    </message>
    <message>
        <source>&amp;ignore</source>
        <translation>&amp;ignorieren</translation>
    </message>
    <message>
        <source>Marks the selected posts as ignored: they stay in the list, greyed and struck through, and their documents are not shown.</source>
        <translation>Markiert die ausgewählten Beiträge als ignoriert: Sie bleiben ausgegraut und durchgestrichen in der Liste, ihre Dokumente werden nicht gezeigt.</translation>
    </message>
    <message>
        <source>Document</source>
        <translation>Dokument</translation>
    </message>
    <message>
        <source>The open forum&apos;s tags. Select tags to list only the posts that carry them (with the Tags label), or to give them to the post you publish.</source>
        <translation>Die Schlagwörter des offenen Forums. Wählen Sie Schlagwörter, um nur die Beiträge aufzulisten, die sie tragen (mit dem Link „Schlagwörter“), oder um sie dem Beitrag zu geben, den Sie veröffentlichen.</translation>
    </message>
    <message>
        <source>&amp;New</source>
        <translation>&amp;Neu</translation>
    </message>
    <message>
        <source>New tag</source>
        <translation>Neues Schlagwort</translation>
    </message>
    <message>
        <source>&amp;Title:</source>
        <translation>&amp;Titel:</translation>
    </message>
    <message>
        <source>Create/&amp;Edit</source>
        <translation>Anlegen/B&amp;earbeiten</translation>
    </message>
    <message>
        <source>P&amp;ost!</source>
        <translation>&amp;Veröffentlichen!</translation>
    </message>
    <message>
        <source>Author</source>
        <translation>Autor</translation>
    </message>
    <message>
        <source>Current forum balance. If this forum Quibs are less,<byte value="xd"/>
click here to visit our payment gateway and buy Quibs.<byte value="xd"/>
Then paste the Quib code into the box after &quot;Add Quibs into this forum&quot;</source>
        <translation>Aktuelles Guthaben des Forums. Wenn das Forum zu wenige Quibs hat,<byte value="xd"/>
klicken Sie hier, um unseren Zahlungsdienst zu besuchen und Quibs zu kaufen.<byte value="xd"/>
Fügen Sie den Quib-Code dann in das Feld nach „Quibs diesem Forum gutschreiben“ ein</translation>
    </message>
    <message>
        <source>Quit Corvada</source>
        <translation>Corvada beenden</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Anhalten</translation>
    </message>
    <message numerus="yes">
        <source>%n new post(s)</source>
        <translation>
            <numerusform>%n neuer Beitrag</numerusform>
            <numerusform>%n neue Beiträge</numerusform>
        </translation>
    </message>
    <message>
        <source>Refreshing the forums</source>
        <translation>Die Foren werden aktualisiert</translation>
    </message>
    <message>
        <source>%1 not refreshed: %2</source>
        <translation>%1 nicht aktualisiert: %2</translation>
    </message>
    <message>
        <source>Keeping %1 of %2 posts</source>
        <translation>Beiträge behalten: %1 von %2</translation>
    </message>
    <message>
        <source>Shows the post this one answers</source>
        <translation>Zeigt den Beitrag, auf den dieser antwortet</translation>
    </message>
    <message>
        <source>In reply to</source>
        <translation>Antwort auf</translation>
    </message>
    <message>
        <source>Con&amp;versations</source>
        <translation>Unter&amp;haltungen</translation>
    </message>
    <message>
        <source>List each post with its replies nested under it</source>
        <translation>Jeden Beitrag mit seinen Antworten eingerückt darunter zeigen</translation>
    </message>
    <message>
        <source>Conversations</source>
        <translation>Unterhaltungen</translation>
    </message>
    <message>
        <source>Replies</source>
        <translation>Antworten</translation>
    </message>
    <message>
        <source>Replies to this post</source>
        <translation>Antworten auf diesen Beitrag</translation>
    </message>
    <message>
        <source>Click a reply, or press Enter on it, to show it</source>
        <translation>Eine Antwort anklicken oder mit der Eingabetaste wählen, um sie zu zeigen</translation>
    </message>
    <message>
        <source>&amp;Write in the composer</source>
        <translation>Im &amp;Editor schreiben</translation>
    </message>
    <message>
        <source>Writes the draft of this title in Corvada&apos;s own editor; a new post when the title is empty</source>
        <translation>Schreibt den Entwurf mit diesem Titel im eigenen Editor von Corvada; einen neuen Beitrag, wenn der Titel leer ist</translation>
    </message>
    <message>
        <source>Lock</source>
        <translation>Sperren</translation>
    </message>
    <message>
        <source>Change passphrase…</source>
        <translation>Passphrase ändern …</translation>
    </message>
    <message>
        <source>&amp;Reply</source>
        <translation>Ant&amp;worten</translation>
    </message>
    <message>
        <source>Starts a draft answering the post in view; text selected in it is quoted</source>
        <translation>Beginnt einen Entwurf, der auf den angezeigten Beitrag antwortet; darin markierter Text wird zitiert</translation>
    </message>
    <message>
        <source>Starts a draft titled after the post in view, with its tags, that answers it. Text selected in the post is quoted.</source>
        <translation>Beginnt einen Entwurf mit dem Titel und den Tags des angezeigten Beitrags, der auf ihn antwortet. Im Beitrag markierter Text wird zitiert.</translation>
    </message>
    <message>
        <source>Q&amp;uote</source>
        <translation>&amp;Zitieren</translation>
    </message>
    <message>
        <source>Starts a reply quoting the selection, else the post&apos;s first paragraph</source>
        <translation>Beginnt eine Antwort, die die Markierung zitiert, sonst den ersten Absatz des Beitrags</translation>
    </message>
    <message>
        <source>Starts a draft answering the post in view, quoting the text selected in it, else its first paragraph, under a line naming its author and date.</source>
        <translation>Beginnt einen Entwurf, der auf den angezeigten Beitrag antwortet und den darin markierten Text zitiert, sonst seinen ersten Absatz, unter einer Zeile mit Autor und Datum.</translation>
    </message>
    <message>
        <source>Save credential te&amp;xts…</source>
        <translation>Zugangste&amp;xte speichern…</translation>
    </message>
    <message>
        <source>Writes the texts that let new members join this forum<byte value="xd"/>
to a folder you choose</source>
        <translation>Schreibt die Texte, mit denen neue Mitglieder diesem Forum beitreten,<byte value="xd"/>
in einen Ordner Ihrer Wahl</translation>
    </message>
    <message>
        <source>Save credential texts</source>
        <translation>Zugangstexte speichern</translation>
    </message>
</context>
<context>
    <name>TForm2</name>
    <message>
        <source>About Corvada</source>
        <translation>Über Corvada</translation>
    </message>
    <message>
        <source>Forums for people who mean what they write:
sealed on your computer, kept on IPFS.</source>
        <translation>Foren für Menschen, die meinen, was sie schreiben:
versiegelt auf Ihrem Computer, aufbewahrt in IPFS.</translation>
    </message>
    <message>
        <source>Paid, privacy-protected forums with encrypted posts</source>
        <translation>Bezahlte, datenschutzfreundliche Foren mit verschlüsselten Beiträgen</translation>
    </message>
    <message>
        <source>Made by the Corvada team</source>
        <translation>Vom Corvada-Team</translation>
    </message>
    <message>
        <source>Built with open-source components</source>
        <translation>Mit Open-Source-Komponenten gebaut</translation>
    </message>
    <message>
        <source>(notices)</source>
        <translation>(Hinweise)</translation>
    </message>
    <message>
        <source>Build</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>check update</source>
        <translation>nach Updates suchen</translation>
    </message>
    <message>
        <source>IPFS Gateway:</source>
        <translation>IPFS-Gateway:</translation>
    </message>
    <message>
        <source>click to continue</source>
        <translation>zum Fortfahren klicken</translation>
    </message>
    <message>
        <source>IPFS Gateway: %1</source>
        <translation>IPFS-Gateway: %1</translation>
    </message>
    <message>
        <source>Build %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <source>Corvada logo</source>
        <translation>Corvada-Logo</translation>
    </message>
</context>
<context>
    <name>TForm3</name>
    <message>
        <source>UPI is India&apos;s Unified Payments Interface.

Commission on the joining fees of new members is paid only to a UPI id given here. Type the UPI id twice, so a typing mistake cannot send your commission elsewhere.

If you get a UPI id later, e-mail it together with the forum id to our support address.</source>
        <translation>UPI ist Indiens Unified Payments Interface.

Die Provision auf die Beitrittsgebühren neuer Mitglieder wird nur an eine hier angegebene UPI-ID gezahlt. Geben Sie die UPI-ID zweimal ein, damit ein Tippfehler Ihre Provision nicht woandershin schickt.

Wenn Sie später eine UPI-ID bekommen, senden Sie sie zusammen mit der Foren-ID per E-Mail an unsere Support-Adresse.</translation>
    </message>
    <message>
        <source>Notifications about your forum can be sent to an e-mail address. It is optional.

For privacy, use a free alias from the Veilmail service instead of your own address. With the Pushover app you can receive the notifications on your phone.</source>
        <translation>Benachrichtigungen über Ihr Forum können an eine E-Mail-Adresse gesendet werden. Das ist optional.

Für mehr Privatsphäre nutzen Sie statt Ihrer eigenen Adresse eine kostenlose Alias-Adresse des Dienstes Veilmail. Mit der App Pushover erhalten Sie die Benachrichtigungen auf Ihrem Telefon.</translation>
    </message>
    <message>
        <source>Create a new forum</source>
        <translation>Ein neues Forum anlegen</translation>
    </message>
    <message>
        <source>undo</source>
        <translation>rückgängig</translation>
    </message>
    <message>
        <source>redo</source>
        <translation>wiederholen</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Optionen</translation>
    </message>
    <message>
        <source>How to write description</source>
        <translation>Wie man die Beschreibung schreibt</translation>
    </message>
    <message>
        <source>About UPI</source>
        <translation>Über UPI</translation>
    </message>
    <message>
        <source>Visit Veilmail</source>
        <translation>Veilmail besuchen</translation>
    </message>
    <message>
        <source>Email notifications</source>
        <translation>E-Mail-Benachrichtigungen</translation>
    </message>
    <message>
        <source>Do read the instructions in the other tabs if you are creating a forum for the first time</source>
        <translation>Lesen Sie die Hinweise in den anderen Reitern, wenn Sie zum ersten Mal ein Forum anlegen</translation>
    </message>
    <message>
        <source>UPI ID has to be given here</source>
        <translation>Hier muss die UPI-ID angegeben werden</translation>
    </message>
    <message>
        <source>Same UPI ID has to be given again here</source>
        <translation>Hier muss dieselbe UPI-ID noch einmal angegeben werden</translation>
    </message>
    <message>
        <source>Optional. Email address for receiving notifications</source>
        <translation>Optional. E-Mail-Adresse für Benachrichtigungen</translation>
    </message>
    <message>
        <source>Check everthing properly before clicking</source>
        <translation>Prüfen Sie alles sorgfältig, bevor Sie klicken</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Description of a forum has to be between
500 to 50000 characters
</source>
        <translation>Die Beschreibung eines Forums muss zwischen
500 und 50000 Zeichen lang sein
</translation>
    </message>
    <message>
        <source>UPI empty?</source>
        <translation>UPI leer?</translation>
    </message>
    <message>
        <source>You have not given any UPI! Indian creators can get healthy commissions via UPI! 

Do you want to still proceed?</source>
        <translation>Sie haben keine UPI angegeben! Gründer aus Indien können über UPI ansehnliche Provisionen erhalten! 

Möchten Sie trotzdem fortfahren?</translation>
    </message>
    <message>
        <source>If you do specify a UPI, both the values must be same</source>
        <translation>Wenn Sie eine UPI angeben, müssen beide Werte gleich sein</translation>
    </message>
    <message>
        <source>Forum Description [%1]</source>
        <translation>Beschreibung des Forums [%1]</translation>
    </message>
    <message>
        <source>We got this from the server</source>
        <translation>Das haben wir vom Server erhalten</translation>
    </message>
    <message>
        <source>Forum description</source>
        <translation>Forenbeschreibung</translation>
    </message>
    <message>
        <source>Options and help</source>
        <translation>Optionen und Hilfe</translation>
    </message>
    <message>
        <source>Give &amp;UPI ID</source>
        <translation>&amp;UPI-ID angeben</translation>
    </message>
    <message>
        <source>UPI ID a&amp;gain</source>
        <translation>UPI-ID &amp;wiederholen</translation>
    </message>
    <message>
        <source>&amp;Email (optional)</source>
        <translation>&amp;E-Mail (optional)</translation>
    </message>
    <message>
        <source>C&amp;reate!</source>
        <translation>&amp;Anlegen!</translation>
    </message>
    <message>
        <source>Write what the forum is for, the legal terms members agree to when they join, and the joining fee you have set.

The description must be between 500 and 50,000 characters of rich text (formatting included).

For rich text with pictures, prepare it in a word processor such as %1, then copy and paste it here.</source>
        <translation>Schreiben Sie, wozu das Forum dient, welchen rechtlichen Bedingungen Mitglieder beim Beitritt zustimmen und welche Beitrittsgebühr Sie festgelegt haben.

Die Beschreibung muss zwischen 500 und 50.000 Zeichen formatierten Text (Formatierung eingerechnet) umfassen.

Für formatierten Text mit Bildern bereiten Sie ihn in einer Textverarbeitung wie %1 vor und kopieren ihn dann hierher.</translation>
    </message>
    <message>
        <source>You can copy and paste from %1 here for rich text. Max 50000 characters</source>
        <translation>Hier können Sie formatierten Text aus %1 einfügen. Höchstens 50000 Zeichen</translation>
    </message>
</context>
<context>
    <name>TForm5</name>
    <message>
        <source>Search...</source>
        <translation>Suchen …</translation>
    </message>
    <message>
        <source>Search the documents&apos; files themselves, RTF codes included, as well as their text</source>
        <translation>Die Dateien der Dokumente selbst durchsuchen, RTF-Codes eingeschlossen, und ebenso ihren Text</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Suchen</translation>
    </message>
    <message>
        <source>Click to show title in forum</source>
        <translation>Klicken Sie, um den Titel im Forum zu zeigen</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Optionen</translation>
    </message>
    <message>
        <source>Results</source>
        <translation>Ergebnisse</translation>
    </message>
    <message>
        <source>Building the search index: %1 of %2 documents. Searching the files meanwhile (slower).</source>
        <translation>Der Suchindex wird aufgebaut: %1 von %2 Dokumenten. Inzwischen werden die Dateien durchsucht (langsamer).</translation>
    </message>
    <message>
        <source>Checking the search index: %1 of %2 documents. Searching the files meanwhile (slower).</source>
        <translation>Der Suchindex wird geprüft: %1 von %2 Dokumenten. Inzwischen werden die Dateien durchsucht (langsamer).</translation>
    </message>
    <message>
        <source>Building the search index. Searching the files meanwhile (slower).</source>
        <translation>Der Suchindex wird aufgebaut. Inzwischen werden die Dateien durchsucht (langsamer).</translation>
    </message>
    <message>
        <source>Checking the search index. Searching the files meanwhile (slower).</source>
        <translation>Der Suchindex wird geprüft. Inzwischen werden die Dateien durchsucht (langsamer).</translation>
    </message>
    <message>
        <source>Unable to open file &quot;%1&quot;</source>
        <translation>Die Datei „%1“ lässt sich nicht öffnen</translation>
    </message>
    <message>
        <source>&amp;Case Sensitive</source>
        <translation>&amp;Groß-/Kleinschreibung beachten</translation>
    </message>
    <message>
        <source>&amp;Regular Expression</source>
        <translation>&amp;Regulärer Ausdruck</translation>
    </message>
    <message>
        <source>Ra&amp;w RTF (read every file)</source>
        <translation>Rohes RTF (jede &amp;Datei lesen)</translation>
    </message>
    <message>
        <source>Search &amp;this:</source>
        <translation>Suchen &amp;nach:</translation>
    </message>
    <message>
        <source>&amp;Search</source>
        <translation>&amp;Suchen</translation>
    </message>
    <message>
        <source>Nothing found.</source>
        <translation>Nichts gefunden.</translation>
    </message>
</context>
<context>
    <name>Transfer</name>
    <message>
        <source>Host name resolution for &quot;%1&quot; failed.</source>
        <translation>Der Rechnername „%1“ konnte nicht aufgelöst werden.</translation>
    </message>
    <message>
        <source>Connect to %1 failed.</source>
        <translation>Die Verbindung zu %1 kam nicht zustande.</translation>
    </message>
    <message>
        <source>Connection to %1 timed out.</source>
        <translation>Die Verbindung zu %1 hat zu lange gedauert.</translation>
    </message>
    <message>
        <source>TLS certificate of %1 could not be verified: %2</source>
        <translation>Das TLS-Zertifikat von %1 konnte nicht geprüft werden: %2</translation>
    </message>
    <message>
        <source>Could not load the certificate authorities in &quot;%1&quot;</source>
        <translation>Die Zertifizierungsstellen in „%1“ konnten nicht geladen werden</translation>
    </message>
    <message>
        <source>Could not initialize OpenSSL library</source>
        <translation>Die OpenSSL-Bibliothek konnte nicht gestartet werden</translation>
    </message>
    <message>
        <source>No secure connection to %1 could be set up.</source>
        <translation>Zu %1 konnte keine sichere Verbindung aufgebaut werden.</translation>
    </message>
    <message>
        <source>The connection to %1 broke off.</source>
        <translation>Die Verbindung zu %1 ist abgebrochen.</translation>
    </message>
    <message>
        <source>%1 closed the connection without answering.</source>
        <translation>%1 hat die Verbindung ohne Antwort geschlossen.</translation>
    </message>
    <message>
        <source>The transfer with %1 failed: %2</source>
        <translation>Die Übertragung mit %1 ist fehlgeschlagen: %2</translation>
    </message>
</context>
<context>
    <name>TransferErrors</name>
    <message>
        <source>Check that the proxy is running and that its address is right (Proxy in the [NETWORK] section of corvada.ini, or the proxy environment variables when that is empty), then try again.</source>
        <translation>Prüfen Sie, ob der Proxy läuft und seine Adresse stimmt (Proxy im Abschnitt [NETWORK] der corvada.ini oder, wenn dieser leer ist, die Proxy-Umgebungsvariablen), und versuchen Sie es dann erneut.</translation>
    </message>
    <message>
        <source>Corvada could not reach the proxy %1: its host name is not known.</source>
        <translation>Corvada konnte den Proxy %1 nicht erreichen: Sein Hostname ist unbekannt.</translation>
    </message>
    <message>
        <source>Corvada could not reach the proxy %1: it refused the connection or is not running.</source>
        <translation>Corvada konnte den Proxy %1 nicht erreichen: Er hat die Verbindung abgelehnt oder läuft nicht.</translation>
    </message>
    <message>
        <source>Corvada could not get through the proxy %1: it did not answer in time.</source>
        <translation>Corvada kam nicht durch den Proxy %1: Er hat nicht rechtzeitig geantwortet.</translation>
    </message>
</context>
<context>
    <name>VerifiedFetch</name>
    <message>
        <source>Set IPFS_gateway in the [URLS] section of corvada.ini.</source>
        <translation>Tragen Sie IPFS_gateway im Abschnitt [URLS] der corvada.ini ein.</translation>
    </message>
    <message>
        <source>The post could not be downloaded: the IPFS gateway %1 could not be reached.</source>
        <translation>Der Beitrag konnte nicht heruntergeladen werden: Das IPFS-Gateway %1 war nicht erreichbar.</translation>
    </message>
    <message>
        <source>The post could not be downloaded: the IPFS gateway %1 sent it too slowly, so it was given up.</source>
        <translation>Der Beitrag konnte nicht heruntergeladen werden: Das IPFS-Gateway %1 hat ihn zu langsam gesendet, deshalb wurde abgebrochen.</translation>
    </message>
    <message>
        <source>The post could not be downloaded: the IPFS gateway %1 does not have it.</source>
        <translation>Der Beitrag konnte nicht heruntergeladen werden: Das IPFS-Gateway %1 hat ihn nicht.</translation>
    </message>
    <message>
        <source>The post could not be downloaded: the IPFS gateway %1 refused it (status %2).</source>
        <translation>Der Beitrag konnte nicht heruntergeladen werden: Das IPFS-Gateway %1 hat ihn verweigert (Status %2).</translation>
    </message>
    <message>
        <source>The post could not be downloaded: what the IPFS gateway %1 sent is not this post, so it was refused.</source>
        <translation>Der Beitrag konnte nicht heruntergeladen werden: Was das IPFS-Gateway %1 gesendet hat, ist nicht dieser Beitrag, deshalb wurde es abgelehnt.</translation>
    </message>
    <message>
        <source>The post could not be downloaded from the IPFS gateway %1.</source>
        <translation>Der Beitrag konnte nicht vom IPFS-Gateway %1 heruntergeladen werden.</translation>
    </message>
    <message>
        <source>Check that this computer is online (and any proxy it needs), then try again in a while. More gateways can be listed in IPFS_fallback_gateways in the [URLS] section of corvada.ini.</source>
        <translation>Prüfen Sie, ob dieser Computer online ist (und ein eventuell nötiger Proxy), und versuchen Sie es nach einer Weile erneut. Weitere Gateways können unter IPFS_fallback_gateways im Abschnitt [URLS] der corvada.ini eingetragen werden.</translation>
    </message>
    <message>
        <source>Try again in a while. If this gateway is often slow, list a faster one in IPFS_fallback_gateways in the [URLS] section of corvada.ini, or lower MinRate in its [NETWORK] section.</source>
        <translation>Versuchen Sie es nach einer Weile erneut. Ist dieses Gateway oft langsam, tragen Sie ein schnelleres unter IPFS_fallback_gateways im Abschnitt [URLS] der corvada.ini ein oder senken Sie MinRate in deren Abschnitt [NETWORK].</translation>
    </message>
    <message>
        <source>A post that was published a short while ago can take some time to reach a gateway: try again in a while, or list more gateways in IPFS_fallback_gateways in the [URLS] section of corvada.ini.</source>
        <translation>Ein eben erst veröffentlichter Beitrag kann einige Zeit brauchen, bis er ein Gateway erreicht: Versuchen Sie es nach einer Weile erneut oder tragen Sie weitere Gateways unter IPFS_fallback_gateways im Abschnitt [URLS] der corvada.ini ein.</translation>
    </message>
    <message>
        <source>Try again in a while, or list another gateway in IPFS_fallback_gateways in the [URLS] section of corvada.ini.</source>
        <translation>Versuchen Sie es nach einer Weile erneut oder tragen Sie ein weiteres Gateway unter IPFS_fallback_gateways im Abschnitt [URLS] der corvada.ini ein.</translation>
    </message>
    <message numerus="yes">
        <source>%n other gateway(s) failed before it.</source>
        <translation>
            <numerusform>%n anderes Gateway war schon vorher gescheitert.</numerusform>
            <numerusform>%n andere Gateways waren schon vorher gescheitert.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>corvada::ChangePassphraseWindow</name>
    <message>
        <source>Change passphrase</source>
        <translation>Passphrase ändern</translation>
    </message>
    <message>
        <source>Current passphrase</source>
        <translation>Aktuelle Passphrase</translation>
    </message>
    <message>
        <source>C&amp;urrent passphrase:</source>
        <translation>A&amp;ktuelle Passphrase:</translation>
    </message>
    <message>
        <source>C&amp;hange</source>
        <translation>Ä&amp;ndern</translation>
    </message>
    <message>
        <source>The current passphrase is not right; nothing was changed.</source>
        <translation>Die aktuelle Passphrase stimmt nicht; nichts wurde geändert.</translation>
    </message>
    <message>
        <source>The master passphrase is changed.</source>
        <translation>Die Master-Passphrase ist geändert.</translation>
    </message>
</context>
<context>
    <name>corvada::Composer</name>
    <message>
        <source>Composer</source>
        <translation>Editor</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Titel</translation>
    </message>
    <message>
        <source>Tags</source>
        <translation>Schlagwörter</translation>
    </message>
    <message>
        <source>Tags of the post, separated by commas</source>
        <translation>Schlagwörter des Beitrags, durch Kommas getrennt</translation>
    </message>
    <message>
        <source>&amp;Title:</source>
        <translation>&amp;Titel:</translation>
    </message>
    <message>
        <source>T&amp;ags:</source>
        <translation>Schla&amp;gwörter:</translation>
    </message>
    <message>
        <source>Formatting</source>
        <translation>Formatierung</translation>
    </message>
    <message>
        <source>Text of the post</source>
        <translation>Text des Beitrags</translation>
    </message>
    <message>
        <source>&amp;Bold</source>
        <translation>&amp;Fett</translation>
    </message>
    <message>
        <source>&amp;Italic</source>
        <translation>&amp;Kursiv</translation>
    </message>
    <message>
        <source>&amp;Underline</source>
        <translation>&amp;Unterstrichen</translation>
    </message>
    <message>
        <source>Bulleted &amp;list</source>
        <translation>&amp;Aufzählung</translation>
    </message>
    <message>
        <source>&amp;Numbered list</source>
        <translation>&amp;Nummerierte Liste</translation>
    </message>
    <message>
        <source>&amp;Quotation</source>
        <translation>&amp;Zitat</translation>
    </message>
    <message>
        <source>Lin&amp;k…</source>
        <translation>&amp;Link…</translation>
    </message>
    <message>
        <source>&amp;Picture…</source>
        <translation>&amp;Bild…</translation>
    </message>
    <message>
        <source>Draft status</source>
        <translation>Zustand des Entwurfs</translation>
    </message>
    <message>
        <source>Edit in the e&amp;xternal editor</source>
        <translation>Im e&amp;xternen Editor bearbeiten</translation>
    </message>
    <message>
        <source>Edit in the external editor</source>
        <translation>Im externen Editor bearbeiten</translation>
    </message>
    <message>
        <source>P&amp;ost!</source>
        <translation>&amp;Veröffentlichen!</translation>
    </message>
    <message>
        <source>Post</source>
        <translation>Veröffentlichen</translation>
    </message>
    <message>
        <source>Untitled %1</source>
        <translation>Ohne Titel %1</translation>
    </message>
    <message>
        <source>A draft titled &quot;%1&quot; exists already; this one is kept as &quot;%2&quot;.</source>
        <translation>Einen Entwurf mit dem Titel „%1“ gibt es schon; dieser bleibt als „%2“ gespeichert.</translation>
    </message>
    <message>
        <source>The draft could not be saved: %1</source>
        <translation>Der Entwurf konnte nicht gespeichert werden: %1</translation>
    </message>
    <message>
        <source>Saved at %1</source>
        <translation>Gespeichert um %1</translation>
    </message>
    <message>
        <source>Link</source>
        <translation>Link</translation>
    </message>
    <message>
        <source>Address of the link (https://… or mailto:…):</source>
        <translation>Adresse des Links (https://… oder mailto:…):</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a web or mail address.</source>
        <translation>„%1“ ist keine Web- oder E-Mail-Adresse.</translation>
    </message>
    <message>
        <source>Picture</source>
        <translation>Bild</translation>
    </message>
    <message>
        <source>The picture could not be read: %1</source>
        <translation>Das Bild konnte nicht gelesen werden: %1</translation>
    </message>
    <message numerus="yes">
        <source>The post&apos;s pictures would be too large to show: a post shows pictures of at most %n megapixels in all.</source>
        <translation>
            <numerusform>Die Bilder des Beitrags wären zu groß: Ein Beitrag zeigt Bilder von insgesamt höchstens %n Megapixel.</numerusform>
            <numerusform>Die Bilder des Beitrags wären zu groß: Ein Beitrag zeigt Bilder von insgesamt höchstens %n Megapixeln.</numerusform>
        </translation>
    </message>
    <message>
        <source>Post title cannot be blank</source>
        <translation>Der Titel des Beitrags darf nicht leer sein</translation>
    </message>
</context>
<context>
    <name>corvada::KeyChoiceWindow</name>
    <message>
        <source>Protect your private files</source>
        <translation>Ihre privaten Dateien schützen</translation>
    </message>
    <message>
        <source>Corvada keeps your forum passphrases, kept posts, drafts and notes sealed under a key of this computer, so that a copy of this folder, a backup or a lost computer shows nothing of them. Choose where the key is kept.</source>
        <translation>Corvada hält Ihre Foren-Passphrasen, aufbewahrten Beiträge, Entwürfe und Notizen unter einem Schlüssel dieses Computers versiegelt, sodass eine Kopie dieses Ordners, eine Sicherung oder ein verlorener Computer nichts davon zeigt. Wählen Sie, wo der Schlüssel aufbewahrt wird.</translation>
    </message>
    <message>
        <source>&amp;Continue</source>
        <translation>&amp;Weiter</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Beenden</translation>
    </message>
</context>
<context>
    <name>corvada::KeyHomeBox</name>
    <message>
        <source>Keep the key in the desktop&apos;s &amp;keyring</source>
        <translation>Den Schlüssel im &amp;Schlüsselbund des Desktops aufbewahren</translation>
    </message>
    <message>
        <source>The keyring opens it whenever you are logged in.</source>
        <translation>Der Schlüsselbund öffnet ihn, solange Sie angemeldet sind.</translation>
    </message>
    <message>
        <source>No keyring of the desktop answers.</source>
        <translation>Kein Schlüsselbund des Desktops antwortet.</translation>
    </message>
    <message>
        <source>Protect with a master &amp;passphrase</source>
        <translation>Mit einer Master-&amp;Passphrase schützen</translation>
    </message>
    <message>
        <source>&amp;Master passphrase:</source>
        <translation>&amp;Master-Passphrase:</translation>
    </message>
    <message>
        <source>The &amp;same passphrase again:</source>
        <translation>Die &amp;gleiche Passphrase noch einmal:</translation>
    </message>
    <message>
        <source>Master passphrase</source>
        <translation>Master-Passphrase</translation>
    </message>
    <message>
        <source>The same passphrase again</source>
        <translation>Die gleiche Passphrase noch einmal</translation>
    </message>
    <message>
        <source>How strong it is shows below.</source>
        <translation>Wie stark sie ist, steht darunter.</translation>
    </message>
    <message>
        <source>Corvada local key</source>
        <translation>Lokaler Schlüssel von Corvada</translation>
    </message>
    <message numerus="yes">
        <source>Too short: at least %n characters.</source>
        <translation>
            <numerusform>Zu kurz: mindestens %n Zeichen.</numerusform>
            <numerusform>Zu kurz: mindestens %n Zeichen.</numerusform>
        </translation>
    </message>
    <message>
        <source>Weak: a longer passphrase of several words is much harder to guess.</source>
        <translation>Schwach: Eine längere Passphrase aus mehreren Wörtern ist viel schwerer zu erraten.</translation>
    </message>
    <message>
        <source>Fair.</source>
        <translation>Mittel.</translation>
    </message>
    <message>
        <source>Strong.</source>
        <translation>Stark.</translation>
    </message>
    <message>
        <source>The two passphrases differ.</source>
        <translation>Die beiden Passphrasen unterscheiden sich.</translation>
    </message>
</context>
<context>
    <name>corvada::ProgressDisplay</name>
    <message>
        <source>Stopping...</source>
        <translation>Wird angehalten …</translation>
    </message>
    <message>
        <source>This step can no longer be stopped</source>
        <translation>Dieser Schritt lässt sich nicht mehr anhalten</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 von %2</translation>
    </message>
</context>
<context>
    <name>corvada::RecoveryTextWindow</name>
    <message>
        <source>Your recovery text</source>
        <translation>Ihr Wiederherstellungstext</translation>
    </message>
    <message>
        <source>This is the recovery text of your local key. It is shown only now. Print it or write it down and keep it somewhere safe, away from this computer: with it you open your files on another computer, or when the keyring or the passphrase is lost. Whoever has it can open them too.</source>
        <translation>Dies ist der Wiederherstellungstext Ihres lokalen Schlüssels. Er wird nur jetzt gezeigt. Drucken oder notieren Sie ihn und bewahren Sie ihn sicher auf, nicht bei diesem Computer: Mit ihm öffnen Sie Ihre Dateien auf einem anderen Computer oder wenn der Schlüsselbund oder die Passphrase verloren ist. Wer ihn hat, kann sie ebenfalls öffnen.</translation>
    </message>
    <message>
        <source>Recovery text</source>
        <translation>Wiederherstellungstext</translation>
    </message>
    <message>
        <source>&amp;Print…</source>
        <translation>&amp;Drucken …</translation>
    </message>
    <message>
        <source>C&amp;opy</source>
        <translation>K&amp;opieren</translation>
    </message>
    <message>
        <source>I have &amp;kept it</source>
        <translation>Ich habe ihn &amp;aufbewahrt</translation>
    </message>
    <message>
        <source>&amp;Continue</source>
        <translation>&amp;Weiter</translation>
    </message>
    <message>
        <source>Corvada recovery text</source>
        <translation>Wiederherstellungstext von Corvada</translation>
    </message>
</context>
<context>
    <name>corvada::UnlockWindow</name>
    <message>
        <source>Unlock Corvada</source>
        <translation>Corvada entsperren</translation>
    </message>
    <message>
        <source>Master passphrase</source>
        <translation>Master-Passphrase</translation>
    </message>
    <message>
        <source>&amp;Master passphrase:</source>
        <translation>&amp;Master-Passphrase:</translation>
    </message>
    <message>
        <source>Recovery text</source>
        <translation>Wiederherstellungstext</translation>
    </message>
    <message>
        <source>&amp;Recovery text (14 groups of five characters):</source>
        <translation>&amp;Wiederherstellungstext (14 Gruppen zu fünf Zeichen):</translation>
    </message>
    <message>
        <source>&amp;Unlock</source>
        <translation>&amp;Entsperren</translation>
    </message>
    <message>
        <source>Use the recovery &amp;text</source>
        <translation>Den Wiederherstellungs&amp;text verwenden</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>Type the recovery text you kept when the key was made, and choose where the key is kept from now on.</source>
        <translation>Geben Sie den Wiederherstellungstext ein, den Sie beim Erzeugen des Schlüssels aufbewahrt haben, und wählen Sie, wo der Schlüssel künftig aufbewahrt wird.</translation>
    </message>
    <message>
        <source>Your private files are locked. Type your master passphrase to open them.</source>
        <translation>Ihre privaten Dateien sind gesperrt. Geben Sie Ihre Master-Passphrase ein, um sie zu öffnen.</translation>
    </message>
</context>
</TS>
