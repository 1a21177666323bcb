/*
 * Holds the manual's text as constant tables and hands it out by language. Each section is an
 * array of lines built with N, K or L, written once in German and once in English. kSections pairs
 * the two arrays under their headings, and sections_in copies one language's column into an array
 * at compile time. manual_sections then returns a view of that array, so nothing is allocated and
 * the text stays valid for the whole run. A new section needs both arrays above kSections and one
 * row in it.
 */
#include "help/manual_text.h"

#include <array>
#include <cstddef>
#include <iterator>

namespace kolvera {

namespace {

using Kind = ManualLine::Kind;

// Builds a plain text row. The description stays empty and ops and folder keep their defaults, so
// a note names no command. Being constexpr, it lets the tables below be compile-time constants.
constexpr ManualLine N(std::string_view text) {
  return {Kind::note, text, {}};
}
// Builds a key row. ops must hold one command per shortcut in key, in the same order: "Ctrl+C /
// Ctrl+V" goes with "copy_selected / paste". The braces fill ManualLine by position, and key, desc
// and ops share one type, so reordering the struct's fields would mix them up without a compile
// error.
constexpr ManualLine K(std::string_view key, std::string_view desc, std::string_view ops = {}) {
  return {Kind::key, key, desc, ops};
}
// Builds a link row. The label is only what the reader sees; f decides which folder is meant, so
// the two have to be kept in step by hand.
constexpr ManualLine L(std::string_view label, ManualFolder f) {
  return {Kind::link, label, {}, {}, f};
}

// German.
constexpr ManualLine de1[] = {
    N("Kolvera 6.0 ist ein professionelles Werkzeug zur grafischen Planung und Dokumentation"),
    N("von Netzwerk- und Sicherheitstechnik-Infrastrukturen."),
    N("Projekte werden als .kvx-Dateien (JSON) gespeichert."),
    N("Export als PDF, PNG und Excel."),
};
// Two rows have the same description because either mouse button pans the view. None of the rows
// carries ops, as they describe mouse gestures and buttons.
constexpr ManualLine de2[] = {
    K("Mausrad", "Hinein-/Herauszoomen"),
    K("Rechtsklick + Ziehen", "Ansicht verschieben"),
    K("Linksklick auf leere Fläche + Ziehen", "Ansicht verschieben"),
    K("⊕ Zentrieren", "Mittig zentrieren (Zoom bleibt)"),
    K("Reset", "Zoom auf 100% + alles einpassen"),
    N("Beim Öffnen einer Datei wird die Ansicht automatisch eingepasst."),
};
// Mixes mouse rows without ops and shortcut rows with them. The two literals of the second note
// join into one line, and the blank at the end of the first keeps "Rahmenfarbe," and "Patchfeld"
// apart.
constexpr ManualLine de3[] = {
    N("Mit „+ Gerät“ ein neues Gerät anlegen."),
    N("Felder: Name, Haus, Raum, IP-Adresse, Kategorie, Status, Notizen, Icon, Rahmenfarbe, "
      "Patchfeld-Einträge."),
    K("Doppelklick", "Gerät bearbeiten"),
    K("Ziehen", "Gerät verschieben (Raster-Snap)"),
    K("Ctrl+D", "Duplizieren", "duplicate_selected"),
    K("Ctrl+C / Ctrl+V", "Kopieren / Einfügen", "copy_selected / paste"),
    K("Ctrl+A", "Alle Geräte auswählen", "select_all"),
    K("Entf", "Ausgewähltes löschen", "delete_selected"),
};
// Twelve rows against ten in en4: the languages are paired by section and not by line, so each
// text may break where its wording needs it. The 8 for the built-in icons is typed in and has to
// follow the icon set.
constexpr ManualLine de4[] = {
    N("Die Schaltfläche „Bibliothek“ im Gerätedialog öffnet die Icon-Bibliothek."),
    N("Reiter „⚙ Icons“: die 8 eingebauten Geräte-Icons."),
    N("Reiter „🖼 Bilder“: importierte Bilder unter frei wählbaren Anzeigenamen."),
    N("Importieren: ein Bild aus einer Datei in die Bibliothek übernehmen."),
    N("Umbenennen: den Anzeigenamen eines Bildes ändern."),
    N("Löschen: ein Bild aus der Bibliothek entfernen."),
    N("Ordner: öffnet den Bilder-Ordner im Dateimanager."),
    N("Beim Öffnen einer .kvx-Datei werden alle Geräte-Icons des Projekts"),
    N("im lokalen Bilder-Ordner abgelegt."),
    N("Wer eine Projektdatei weitergibt, gibt damit auch ihre Icons weiter."),
    N("Die Bildauswahl beginnt im Bilder-Ordner."),
    N("Ein gewähltes Bild wird dem Gerät sofort als Icon zugewiesen."),
};
// The note ending in a colon introduces the rows after it, so the order of the rows carries
// meaning.
constexpr ManualLine de5[] = {
    N("Die Schaltfläche „Vorlage“ öffnet die Vorlagenauswahl."),
    N("Eine gewählte Vorlage öffnet den Gerätedialog vorausgefüllt und platziert das Gerät."),
    N("Bearbeiten › Vorlagen verwalten:"),
    N("Bearbeiten per Doppelklick oder mit der Schaltfläche „Bearbeiten“."),
    N("Neu: eine leere Vorlage anlegen; „Aus Auswahl“: das gewählte Gerät als Vorlage speichern."),
    N("Mit „Hoch“ und „Runter“ die Reihenfolge ändern."),
    N("Löschen: die gewählte Vorlage entfernen."),
};
// The Ctrl+A row also stands in de3 and de28, so a changed binding has to be changed in all three,
// and in their English counterparts.
constexpr ManualLine de6[] = {
    K("Ctrl+A", "Alle Geräte auswählen", "select_all"),
    K("Shift + Klick", "Gerät zur Auswahl hinzufügen"),
    K("Shift + Ziehen", "Auswahlrechteck aufziehen"),
    N("Alle ausgewählten Geräte werden gemeinsam verschoben, kopiert und gelöscht."),
};
// The waypoints named here are the ones de8 explains how to move and delete, so the term has to
// stay the same in both sections.
constexpr ManualLine de7[] = {
    N("Verbinden: die Schaltfläche „Verbinden“, dann das erste und das zweite Gerät anklicken."),
    N("Klicks auf die leere Fläche während des Verbindens setzen Wegpunkte."),
    K("∼ Kurven", "Zwischen orthogonal und geschwungen umschalten"),
    K("Doppelklick auf Linie", "Verbindung bearbeiten"),
};
// A double-click on a waypoint deletes it, while one on the line itself opens the connection for
// editing (de7). The key text therefore has to name the target.
constexpr ManualLine de8[] = {
    N("Eine Linie ziehen fügt einen Wegpunkt ein."),
    N("Die gelben Kreise sind die Wegpunkte; sie lassen sich verschieben."),
    K("Doppelklick auf gelben Kreis", "Wegpunkt löschen"),
};
// The ⊕ sign tells these end circles from the yellow waypoints of de8. It also labels the centre
// button in de2 and de14, so the words around it must say which one is meant.
constexpr ManualLine de9[] = {
    N("Eine ausgewählte Verbindung zeigt ⊕-Kreise an ihren Enden."),
    N("Einen davon ziehen verschiebt das Kabelende entlang der Gerätekante."),
    K("Doppelklick auf ⊕-Kreis", "Abgangspunkt zurück auf automatisch"),
};
// The last two notes are a single sentence split after its comma; they have to stay adjacent and
// in this order.
constexpr ManualLine de10[] = {
    N("Patchfeld-Zeilen werden im Gerätedialog hinzugefügt."),
    N("Eine Zeile besteht aus Patchfeld, Port, Richtung (AN ankommend / AB abgehend) und Ziel."),
    N("Die ⋈-Schaltfläche einer Zeile startet den Brückenmodus,"),
    N("die ⋈-Schaltfläche einer zweiten Zeile erzeugt die Brückenklammer."),
};
// The array has two elements, not three: the last two literals join into one note.
constexpr ManualLine de11[] = {
    N("Bearbeiten › Kabelplan anzeigen listet alle Verbindungen als Tabelle."),
    N("Ein Klick auf eine Spaltenüberschrift sortiert; ein Doppelklick auf eine Zeile öffnet den "
      "Verbindungsdialog."),
};
// The notes quote the button labels "Zone" and "+ Notiz", so renaming a button means editing this
// text, and en12 for the English label.
constexpr ManualLine de12[] = {
    N("Mit „Zone“ ein Rechteck aufziehen, dann Bezeichnung, Rahmenfarbe und Hintergrundfarbe wählen."),
    K("Doppelklick auf Zone", "Zone bearbeiten"),
    K("Rechte untere Ecke ziehen", "Zone skalieren"),
    N("Mit „+ Notiz“ auf die Fläche klicken, dann Textfarbe und Hintergrundfarbe wählen."),
};
// The first two notes form one sentence. The key row leaves ops empty, so it names no bound
// command; de28 lists the Enter key again.
constexpr ManualLine de13[] = {
    N("Das Suchfeld in der zweiten Toolbar-Zeile filtert live"),
    N("nach Name, Haus, Raum und IP-Adresse."),
    K("Enter  oder  →", "Zum nächsten Treffer springen"),
};
// Repeats the wheel, reset and centre rows of de2, partly in other words, so a change to zooming
// has to be described in both places.
constexpr ManualLine de14[] = {
    K("Mausrad", "Hinein-/Herauszoomen"),
    K("+  /  –", "Zoom über Toolbar-Buttons"),
    K("Reset", "Zoom auf 100% + alles einpassen"),
    K("⊕ Zentrieren", "Mittig verschieben ohne Zoom zu ändern"),
    N("Die Zoomstufe wird in der Toolbar in Prozent angezeigt."),
};
// The minimap's place and the colour of its rectangle are stated as plain text, so a change to how
// it is drawn has to be repeated here and in en15.
constexpr ManualLine de15[] = {
    N("Die Minimap sitzt unten rechts auf der Zeichenfläche; ihr gelbes Rechteck ist der sichtbare Bereich."),
    K("Klick / Ziehen auf Minimap", "Hauptansicht an Position springen"),
    K("⊟ / ⊞ Schaltfläche", "Minimap ein-/ausblenden"),
};
// The limit of 50 is typed in; nothing here reads the real depth of the undo history, so a new
// limit needs an edit here and in en16.
constexpr ManualLine de16[] = {
    K("Ctrl+Z", "Rückgängig (bis zu 50 Schritte)", "undo"),
    K("Ctrl+Y", "Wiederholen", "redo"),
};
// The Ctrl+Z row names the same command as de16: a layout is taken back by the ordinary undo, not
// by a command of its own.
constexpr ManualLine de17[] = {
    N("Die Schaltfläche „Automatisch ausrichten“ ordnet alle Geräte hierarchisch an:"),
    N("das Gerät mit den meisten Verbindungen oben, verbundene Ebenen darunter."),
    K("Ctrl+Z", "Layout rückgängig machen", "undo"),
};
// The link rows get their target from ManualFolder, not from the path in the label. Each doubled
// backslash is one backslash in the stored text.
constexpr ManualLine de18[] = {
    N("PDF: A4 oder A3 quer; Seite 1 zeigt den Plan, ab Seite 2 folgt die Geräteliste."),
    N("Helles oder dunkles Design, unabhängig vom Design des Programms."),
    N("PNG: einen Bereich auf der Zeichenfläche aufziehen."),
    N("Excel: drei Blätter (Geräte, Verbindungen, Patch-Belegung);"),
    N("die Patch-Belegung ist grün für ankommend und orange für abgehend eingefärbt"),
    N("und nach Haus und Gerät sortiert."),
    N(""),
    N("Speicherorte (klicken zum Öffnen im Explorer):"),
    L("Dokumente\\Kolvera\\Projekte\\", ManualFolder::projects),
    L("Dokumente\\Kolvera\\Bilder\\", ManualFolder::images),
};
// The .autosave ending and the range of 1 to 60 minutes are typed in, so they have to be updated
// by hand along with the saving code.
constexpr ManualLine de19[] = {
    N("Bearbeiten › Auto-Save Einstellungen schaltet das regelmäßige Speichern im Hintergrund ein."),
    N("Die Kopie liegt neben der Projektdatei unter deren Namen mit der Endung .autosave."),
    N("Das Intervall beträgt 1 bis 60 Minuten und bleibt gespeichert."),
};
// The answers in brackets finish the question in the row above, so these two rows belong together.
constexpr ManualLine de20[] = {
    N("Beim Schließen mit ungespeicherten Änderungen fragt das Programm, ob jetzt gespeichert werden soll"),
    N("(Ja, Nein, Abbrechen)."),
    N("Jede Änderung, auch Rückgängig und Verschieben, markiert das Projekt als geändert."),
};
// The first note is only a menu path; the row after it tells what locking does, so neither makes
// sense alone.
constexpr ManualLine de21[] = {
    N("Bearbeiten › Auswahl sperren."),
    N("Gesperrte Geräte lassen sich nicht verschieben und tragen ein kleines Schloss."),
    N("Bearbeiten › Auswahl entsperren oder Alle entsperren gibt sie wieder frei."),
};
// The three quoted words are examples and not a fixed list, which is why en22 translates them.
constexpr ManualLine de22[] = {
    N("Das orange Kommentarfeld im Verbindungsdialog nimmt Hinweise auf,"),
    N("zum Beispiel „prüfen“, „defekt“ oder „geplant“."),
    N("Der Kommentar erscheint auf der Zeichenfläche neben der Kabelbezeichnung."),
};
// Describes two places for the legend: on the diagram page itself, or on a page of its own when
// the print has several. de24 counts that extra page, so the two sections have to agree.
constexpr ManualLine de23[] = {
    N("Die Legende der Druckvorschau steht unten rechts auf der einseitigen Planseite."),
    N("Sie zeigt die Kabeltypen als farbige Linienmuster"),
    N("und die Statusfarben."),
    N("Ein mehrseitiger Druck setzt die Legende auf eine eigene letzte Seite."),
};
// The last note works out a page count: 3 × 2 tiles give 6 pages, and the legend adds 1, which
// makes 7. With the legend off, the extra tile of the note before it drops out and 6 remain.
constexpr ManualLine de24[] = {
    N("Vor jedem PDF-Export erscheint die Druckvorschau."),
    N("Kein Format ist vorgewählt: erst nach der Wahl von A4 oder A3 wird der Export-Knopf aktiv."),
    N("Einseitig zeigt den Plan mit Geräten, Verbindungen, Bildern,"),
    N("Notizen mit ihren Hintergrundfarben, Statuspunkten und der Legende."),
    N("Mehrseitig zeigt jede Kachel mit ihrem Inhalt und, mit Legende,"),
    N("eine zusätzliche Kachel für die Legendenseite."),
    N("Beispiel: 3 × 2 = 6 Seiten plus 1 Legendenseite = 7."),
};
// The first four notes follow the steps of placing a picture, so their order matters. The Entf row
// names delete_selected, the same command as for devices in de3.
constexpr ManualLine de25[] = {
    N("Die Schaltfläche „Bild“ öffnet die Auswahl einer Bilddatei (PNG, JPG, BMP, GIF, WEBP)."),
    N("Danach zeigt der Mauszeiger ein Fadenkreuz;"),
    N("ein Klick setzt das Bild."),
    N("Esc bricht ab."),
    K("Drag", "Bild verschieben"),
    K("Resize-Griff (unten rechts)", "Bild skalieren"),
    K("Rechtsklick auf Bild", "Rahmenfarbe ändern oder Rahmen entfernen"),
    K("Entf", "Ausgewähltes Bild löschen", "delete_selected"),
    N("Bilder werden vollständig in der .kvx-Projektdatei gespeichert (Base64)"),
    N("und mit ihren Rahmen im PDF und in der Vorschau gezeichnet."),
};
// A right-click on a device leads to its background colour, while one on a picture leads to its
// border (de25). Each text has to say what is being clicked.
constexpr ManualLine de26[] = {
    N("Die Hintergrundfarbe eines Geräts wird im Gerätedialog oder per Rechtsklick gesetzt,"),
    N("mit Farbvorlagen und freier Farbwahl."),
    N("PDF-Export und Vorschau verwenden sie."),
};
// The third note runs on into the fourth, so the two have to stay adjacent.
constexpr ManualLine de27[] = {
    N("Ein maximiertes Fenster zeigt alle Toolbar-Schaltflächen."),
    N("Ein kleineres Fenster zeigt rechts eine »-Schaltfläche."),
    N("Sie öffnet eine Liste mit den Schaltflächen, die nicht mehr passen,"),
    N("nach links innerhalb des Programmfensters."),
    N("Ihre Einträge tragen immer die aktuellen Texte der Schaltflächen (etwa Hell oder Dunkel nach einem "
      "Designwechsel)."),
};
// Gathers the shortcuts of the other sections and adds those for new, open and save. In "Ctrl+Z /
// Ctrl+Y" the first key belongs to undo and the second to redo; swapping only one side would pair
// the keys with the wrong commands. The click and search box rows leave ops empty.
constexpr ManualLine de28[] = {
    K("Ctrl+N", "Neues Projekt", "new"),
    K("Ctrl+O", "Öffnen", "open"),
    K("Ctrl+S", "Speichern", "save"),
    K("Ctrl+Z / Ctrl+Y", "Rückgängig / Wiederholen", "undo / redo"),
    K("Ctrl+C / Ctrl+V", "Kopieren / Einfügen", "copy_selected / paste"),
    K("Ctrl+D", "Duplizieren", "duplicate_selected"),
    K("Ctrl+A", "Alle auswählen", "select_all"),
    K("Shift+Klick", "Mehrfachauswahl"),
    K("Entf", "Löschen", "delete_selected"),
    K("Esc", "Aktuellen Modus abbrechen", "cancel_connect"),
    K("Enter (Suchfeld)", "Zum nächsten Suchergebnis springen"),
};

// English.
constexpr ManualLine en1[] = {
    N("Kolvera 6.0 is a professional tool for the graphical planning and documentation of network"),
    N("and security technology infrastructures. Projects are saved as .kvx files (JSON)."),
    N("Export as PDF, PNG and Excel."),
};
// Key texts are translated where they name a gesture, so "Mausrad" becomes "Mouse wheel", while
// the label "Reset" is the same in both languages.
constexpr ManualLine en2[] = {
    K("Mouse wheel", "Zoom in / out"),
    K("Right-click + drag", "Pan view"),
    K("Left-click empty area + drag", "Pan view"),
    K("⊕ Center", "Center view (zoom unchanged)"),
    K("Reset", "Zoom to 100% + fit all elements"),
    N("Opening a file fits the view automatically."),
};
// The key is called "Del" here and "Entf" in de3, but ops is identical in both: it holds command
// names, which must not be translated.
constexpr ManualLine en3[] = {
    N("Add a new device with \"+ Device\"."),
    N("Fields: name, building, room, IP address, category, status, notes, icon, border colour, patch panel "
      "entries."),
    K("Double-click", "Edit device"),
    K("Drag", "Move device (grid snap)"),
    K("Ctrl+D", "Duplicate", "duplicate_selected"),
    K("Ctrl+C / Ctrl+V", "Copy / Paste", "copy_selected / paste"),
    K("Ctrl+A", "Select all devices", "select_all"),
    K("Del", "Delete selected", "delete_selected"),
};
// Quotation marks need a backslash here, unlike the typographic ones of the German text. Importing
// and renaming share a row, where de4 has one for each.
constexpr ManualLine en4[] = {
    N("The \"Library\" button of the device dialog opens the icon library."),
    N("\"⚙ Icons\" tab: the 8 built-in device icons."),
    N("\"🖼 Images\" tab: imported pictures under display names of your choice."),
    N("Import adds a picture file; Rename changes its display name."),
    N("Delete removes a picture from the library."),
    N("Folder opens the image folder in the file manager."),
    N("Opening a .kvx file stores all device icons of the project in the local image folder,"),
    N("so passing on a project file passes on its icons."),
    N("Choosing a picture starts in the image folder."),
    N("A chosen picture becomes the device's icon at once."),
};
// The menu path and the ways of editing share one row, where de5 uses two; hence six rows against
// seven.
constexpr ManualLine en5[] = {
    N("The \"Template\" button opens the template picker."),
    N("Choosing a template opens the device dialog pre-filled and places the device."),
    N("Edit › Manage templates: edit by double-click or with the Edit button."),
    N("New creates an empty template; \"From selection\" saves the selected device as a template."),
    N("Up and Down change the order."),
    N("Delete removes the selected template."),
};
// Only the Ctrl+A row has a command. Shift with a click or a drag is a mouse gesture and leaves
// ops empty.
constexpr ManualLine en6[] = {
    K("Ctrl+A", "Select all devices", "select_all"),
    K("Shift + click", "Add device to selection"),
    K("Shift + drag", "Draw selection rectangle"),
    N("All selected devices are moved, copied and deleted together."),
};
constexpr ManualLine en7[] = {
    N("Connect: press the \"Connect\" button, then click the first and the second device."),
    N("Clicks on the empty canvas while connecting set waypoints."),
    K("∼ Curves", "Toggle orthogonal / curved lines"),
    K("Double-click on line", "Edit connection"),
};
// Dragging means two things here: on the cable it inserts a waypoint, on a yellow circle it moves
// the one already there.
constexpr ManualLine en8[] = {
    N("Dragging a cable inserts a waypoint."),
    N("The yellow circles are the waypoints; they can be dragged."),
    K("Double-click on yellow circle", "Delete waypoint"),
};
// "Port" in the key row and in the section's heading means the same thing as the cable end in the
// notes.
constexpr ManualLine en9[] = {
    N("A selected connection shows ⊕ circles at its ends."),
    N("Dragging one slides the cable end along the device edge."),
    K("Double-click on ⊕ circle", "Reset port to automatic"),
};
// IN and OUT stand for AN and AB in de10. en18 gives the colours the Excel sheet uses for the same
// two directions.
constexpr ManualLine en10[] = {
    N("Patch rows are added in the device dialog."),
    N("A row is panel, port, direction (IN incoming / OUT outgoing) and target."),
    N("The ⋈ button of one row starts bridge mode,"),
    N("the ⋈ button of another row creates the bridge bracket."),
};
constexpr ManualLine en11[] = {
    N("Edit › Show cable plan lists all connections as a table."),
    N("A click on a column heading sorts; a double-click on a row opens the connection dialog."),
};
constexpr ManualLine en12[] = {
    N("With \"Zone\" draw a rectangle, then choose label, border colour and background colour."),
    K("Double-click on zone", "Edit zone"),
    K("Bottom-right corner drag", "Resize zone"),
    N("With \"+ Note\" click on the canvas, then choose text colour and background colour."),
};
constexpr ManualLine en13[] = {
    N("The search box in the second toolbar row filters live"),
    N("by name, building, room and IP address."),
    K("Enter  or  →", "Jump to next match"),
};
constexpr ManualLine en14[] = {
    K("Mouse wheel", "Zoom in / out"),
    K("+  /  –", "Zoom via toolbar buttons"),
    K("Reset", "Zoom to 100% + fit all"),
    K("⊕ Center", "Center view without changing zoom"),
    N("The zoom level is shown in percent in the toolbar."),
};
constexpr ManualLine en15[] = {
    N("The minimap sits at the bottom right of the canvas; its yellow rectangle is the visible area."),
    K("Click / drag on minimap", "Jump main view to position"),
    K("⊟ / ⊞ button", "Hide / show minimap"),
};
// Undo and redo have a row each here but share one in en28, where ops becomes "undo / redo".
constexpr ManualLine en16[] = {
    K("Ctrl+Z", "Undo (up to 50 steps)", "undo"),
    K("Ctrl+Y", "Redo", "redo"),
};
constexpr ManualLine en17[] = {
    N("The \"Auto arrange\" button arranges all devices hierarchically:"),
    N("the device with the most connections on top, connected levels below."),
    K("Ctrl+Z", "Undo layout", "undo"),
};
// The folder names stay German in the English labels because manual_folder_name returns them
// whatever the language; only the "Documents" part is translated.
constexpr ManualLine en18[] = {
    N("PDF: A4 or A3 landscape; page 1 shows the diagram, the device list follows from page 2."),
    N("Light or dark design, chosen independently of the program's theme."),
    N("PNG: draw an area on the canvas."),
    N("Excel: three sheets (devices, connections, patch assignments);"),
    N("the patch sheet is coloured green for incoming and orange for outgoing"),
    N("and sorted by building and device."),
    N(""),
    N("Storage locations (click to open in Explorer):"),
    L("Documents\\Kolvera\\Projekte\\", ManualFolder::projects),
    L("Documents\\Kolvera\\Bilder\\", ManualFolder::images),
};
constexpr ManualLine en19[] = {
    N("Edit › Auto-Save settings switches periodic background saving on."),
    N("The copy is written next to the project file under its name followed by .autosave."),
    N("The interval is 1 to 60 minutes and is remembered."),
};
constexpr ManualLine en20[] = {
    N("Closing with unsaved changes asks whether to save now"),
    N("(Yes, No, Cancel)."),
    N("Every change, undo and moves included, marks the project as changed."),
};
constexpr ManualLine en21[] = {
    N("Edit › Lock selection."),
    N("Locked devices cannot be moved and carry a small lock symbol."),
    N("Edit › Unlock selection or Unlock all releases them."),
};
constexpr ManualLine en22[] = {
    N("The orange comment field of the connection dialog takes remarks,"),
    N("for example \"check\", \"defective\" or \"planned\"."),
    N("The comment shows on the canvas next to the cable label."),
};
// The last note is the source of the extra page that en24 adds to its example.
constexpr ManualLine en23[] = {
    N("The legend box of the print preview sits at the bottom right of the single diagram page."),
    N("It shows the cable types as coloured line samples"),
    N("and the status colours."),
    N("A multi-page print puts the legend on a separate last page."),
};
constexpr ManualLine en24[] = {
    N("The print preview comes before every PDF export."),
    N("No format is preselected: the export button becomes active once A4 or A3 is chosen."),
    N("Single page shows the diagram with devices, connections, pictures,"),
    N("notes with their background colours, status dots and the legend box."),
    N("Multi-page shows every tile with its content and, with the legend on,"),
    N("an extra tile for the legend page."),
    N("Example: 3 × 2 = 6 pages plus 1 legend page = 7."),
};
constexpr ManualLine en25[] = {
    N("The \"Image\" button asks for a picture file (PNG, JPG, BMP, GIF, WEBP)."),
    N("The pointer then turns into a crosshair;"),
    N("a click places the picture."),
    N("Esc cancels."),
    K("Drag", "Move image"),
    K("Resize handle (bottom-right)", "Scale image"),
    K("Right-click on image", "Change border colour or remove border"),
    K("Del", "Delete selected image", "delete_selected"),
    N("Pictures are stored whole in the .kvx project file (Base64)"),
    N("and drawn with their borders in the PDF and the preview."),
};
constexpr ManualLine en26[] = {
    N("A device's background colour is set in the device dialog or by right-click,"),
    N("with colour presets and a free colour chooser."),
    N("The PDF export and the preview use it."),
};
// The last note is joined from two literals, and the blank after "for" keeps it apart from
// "instance".
constexpr ManualLine en27[] = {
    N("A maximised window shows every toolbar button."),
    N("A smaller one shows a » button at the right."),
    N("It opens a drop-down with the buttons that do not fit,"),
    N("opening to the left inside the program window."),
    N("Its entries always carry the current button texts (light or dark after a theme switch, for "
      "instance)."),
};
// Eleven rows with the same ops as de28, in the same order, so a shortcut added to one table has
// to be added to the other.
constexpr ManualLine en28[] = {
    K("Ctrl+N", "New project", "new"),
    K("Ctrl+O", "Open", "open"),
    K("Ctrl+S", "Save", "save"),
    K("Ctrl+Z / Ctrl+Y", "Undo / Redo", "undo / redo"),
    K("Ctrl+C / Ctrl+V", "Copy / Paste", "copy_selected / paste"),
    K("Ctrl+D", "Duplicate", "duplicate_selected"),
    K("Ctrl+A", "Select all", "select_all"),
    K("Shift+Click", "Multi-select"),
    K("Del", "Delete", "delete_selected"),
    K("Esc", "Cancel current mode", "cancel_connect"),
    K("Enter (search)", "Jump to next search result"),
};

// One row per section, German beside English, so that both languages keep the same sections in the same
// order.
struct SectionRow {
  // de comes before en, which fixes the order of the braces in kSections. Both have the same type,
  // so a swapped pair would compile and show the wrong language.
  ManualSection de, en;
};
// The order of the rows is the order of the manual. Each span takes its length from the array's
// type, so adding lines to a section needs no change here. The compiler cannot tell whether a row
// pairs the right arrays; the matching numbers, such as de7 with en7, are the guide. Headings that
// are equal in both languages are still given twice.
constexpr SectionRow kSections[] = {
    {{"GRUNDLAGEN", de1}, {"BASICS", en1}},
    {{"NAVIGATION", de2}, {"NAVIGATION", en2}},
    {{"GERÄTE", de3}, {"DEVICES", en3}},
    {{"ICON-BIBLIOTHEK", de4}, {"ICON LIBRARY", en4}},
    {{"GERÄTE-VORLAGEN", de5}, {"DEVICE TEMPLATES", en5}},
    {{"MEHRFACHAUSWAHL", de6}, {"MULTI-SELECT", en6}},
    {{"VERBINDUNGEN", de7}, {"CONNECTIONS", en7}},
    {{"LINIENVERLAUF ANPASSEN", de8}, {"LINE ROUTING", en8}},
    {{"ABGANGSPUNKT AM GERÄT", de9}, {"PORT POSITIONING", en9}},
    {{"PATCHFELD & BRÜCKEN", de10}, {"PATCH PANEL & BRIDGES", en10}},
    {{"KABELPLAN", de11}, {"CABLE PLAN", en11}},
    {{"ZONEN & NOTIZEN", de12}, {"ZONES & NOTES", en12}},
    {{"SUCHE / FILTER", de13}, {"SEARCH / FILTER", en13}},
    {{"ZOOM", de14}, {"ZOOM", en14}},
    {{"MINIMAP", de15}, {"MINIMAP", en15}},
    {{"UNDO / REDO", de16}, {"UNDO / REDO", en16}},
    {{"AUTO-LAYOUT", de17}, {"AUTO ARRANGE", en17}},
    {{"EXPORT", de18}, {"EXPORT", en18}},
    {{"AUTO-SAVE", de19}, {"AUTO-SAVE", en19}},
    {{"SCHLIESSEN-WARNUNG", de20}, {"CLOSE WARNING", en20}},
    {{"GERÄTE SPERREN", de21}, {"DEVICE LOCKING", en21}},
    {{"VERBINDUNGS-KOMMENTARE", de22}, {"CONNECTION COMMENTS", en22}},
    {{"PDF-LEGENDE", de23}, {"PDF LEGEND", en23}},
    {{"DRUCKVORSCHAU", de24}, {"PRINT PREVIEW", en24}},
    {{"CANVAS-BILDER", de25}, {"CANVAS IMAGES", en25}},
    {{"GERÄT-HINTERGRUNDFARBE", de26}, {"DEVICE BACKGROUND COLOUR", en26}},
    {{"TOOLBAR – OVERFLOW-MENÜ", de27}, {"TOOLBAR – OVERFLOW MENU", en27}},
    {{"TASTENKÜRZEL", de28}, {"KEYBOARD SHORTCUTS", en28}},
};

// lang is a pointer to member, so the choice of column is a template argument and one loop serves
// both languages. The size comes from kSections, so a new row is picked up without further edits.
template <ManualSection SectionRow::*lang>
constexpr std::array<ManualSection, std::size(kSections)> sections_in() {
  // Starts with empty headings and spans; out is as long as kSections, so the loop replaces every
  // one of them.
  std::array<ManualSection, std::size(kSections)> out{};
  // Copies views, not text: the headings and lines still refer to the constants above. With lang
  // set to the en member, i = 6 yields "CONNECTIONS" with en7.
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = kSections[i].*lang;
  return out;
}
// Computed at compile time and kept in static storage, which is what allows manual_sections to
// return views of them.
constexpr auto kDe = sections_in<&SectionRow::de>();
constexpr auto kEn = sections_in<&SectionRow::en>();

}  // namespace

// The caller gets a view of constant data and has nothing to copy or free.
std::span<const ManualSection> manual_sections(std::string_view lang) {
  // The comparison is exact and case-sensitive: "en" gives English, while "EN", "en_US" or an
  // empty text give German.
  if (lang == "en") return kEn;
  return kDe;
}

// Returns just the last part of the path; the folders above it are not included. Any value other
// than images gives "Projekte", so a further ManualFolder value would need a case of its own here.
std::string_view manual_folder_name(ManualFolder f) {
  return f == ManualFolder::images ? "Bilder" : "Projekte";
}

}  // namespace kolvera
