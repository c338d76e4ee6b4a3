#include "HelpPage.h"

#include "workspace/Settings.h"

#include <QDir>

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace app {

HelpPage::HelpPage(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Aiuto - Quarzola"));
    setObjectName(QStringLiteral("HelpPage"));
    resize(620, 560);
    auto* layout = new QVBoxLayout(this);
    auto* text = new QTextBrowser(this);
    text->setOpenExternalLinks(false);
    text->setHtml(html());
    layout->addWidget(text);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("Chiudi"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    layout->addWidget(buttons);
}

QString HelpPage::html() {
    return QStringLiteral(R"(
<h2>Quarzola - Gestione Tracciabilità</h2>
<p>Il programma registra, per ogni azienda e per ogni anno, le partite di merce
acquistate, raccolte, trasformate, vendute o scartate, e ne ricostruisce la
tracciabilità all'indietro e in avanti.</p>

<h3>Azienda e anno di lavoro</h3>
<p>La barra di stato in basso mostra l'azienda e l'anno su cui si sta lavorando.
Per cambiarli: <b>Strumenti › Selezione Azienda / Anno</b> (oppure la voce
<b>Azienda / Anno</b> del gruppo <i>Strumenti</i>), con tutte le finestre chiuse.
La scelta viene ricordata alla chiusura del programma.</p>

<h3>Finestre</h3>
<table border="1" cellspacing="0" cellpadding="3">
<tr><th>Gruppo</th><th>Voce</th><th>Finestra</th></tr>
<tr><td>Archivi</td><td>Aziende</td><td>Archivio Aziende, con gli anni di ogni azienda</td></tr>
<tr><td>Archivi</td><td>Clienti</td><td>Archivio Clienti dell'azienda</td></tr>
<tr><td>Archivi</td><td>Descrizioni</td><td>Archivio Descrizioni Partite</td></tr>
<tr><td>Archivi</td><td>Fornitori</td><td>Archivio Fornitori dell'azienda</td></tr>
<tr><td>Archivi</td><td>Partite</td><td>Partite dell'azienda e dell'anno di lavoro</td></tr>
<tr><td>Archivi</td><td>Posizioni</td><td>Archivio Posizioni Partite</td></tr>
<tr><td>Funzioni</td><td>Tracciabilità</td><td>Componenti e utilizzi di una partita</td></tr>
<tr><td>Funzioni</td><td>Richiamo</td><td>Tutta la catena di una partita, i clienti da contattare, il blocco delle giacenze</td></tr>
<tr><td>Strumenti</td><td>Azienda / Anno</td><td>Selezione dell'azienda e dell'anno di lavoro</td></tr>
</table>
<p>Ogni finestra si apre una sola volta: cliccando di nuovo la sua voce torna in primo piano.</p>

<h3>Tasti nelle finestre di archivio</h3>
<table border="1" cellspacing="0" cellpadding="3">
<tr><td><b>F2</b></td><td>Modifica la registrazione corrente</td></tr>
<tr><td><b>F3</b></td><td>Aggiunge una nuova registrazione</td></tr>
<tr><td><b>F4</b></td><td>Cancella la registrazione corrente (confermare con F5)</td></tr>
<tr><td><b>F5</b></td><td>Conferma le modifiche, la cancellazione o la ricerca</td></tr>
<tr><td><b>F6</b></td><td>Annulla le modifiche, la cancellazione o la ricerca</td></tr>
<tr><td><b>F7</b></td><td>Rilegge l'elenco (Aziende, Clienti, Fornitori)</td></tr>
<tr><td><b>F8</b></td><td>Ricerca nell'archivio</td></tr>
<tr><td><b>Maiusc + F2 … F6</b></td><td>Gli stessi comandi sugli anni, in Archivio Aziende</td></tr>
<tr><td><b>Invio</b></td><td>Passa al campo successivo (Maiusc + Invio: al precedente)</td></tr>
</table>
<p>I tasti disponibili nella finestra attiva sono ricordati nella riga in basso.</p>

<h3>Menu</h3>
<ul>
<li><b>Strumenti</b>: Selezione Azienda / Anno, Crea copia di sicurezza,
Ripristina copia di sicurezza (le copie stanno nella cartella BAK dei dati).</li>
<li><b>Finestre</b>: Sistema, In cascata, Sistema icone, Chiudi tutte.</li>
<li><b>?</b>: Aiuto (questa pagina), Informazioni.</li>
</ul>

<h3>File</h3>
<p>Nella cartella dei dati, <b>%1</b>: l'archivio <i>Archivio.GDB</i>, le impostazioni
<i>Opzioni.INI</i>, le copie di sicurezza (cartella <i>BAK</i>) e la disposizione
delle colonne degli elenchi (file <i>.grd</i>). È la cartella del programma quando
vi si può scrivere e contiene già un archivio; altrimenti è la cartella dei dati
dell'utente. Per portare l'archivio su un altro computer: chiudere Quarzola,
copiare Archivio.GDB e, al primo avvio sull'altro computer, scegliere
<i>Scegli un archivio esistente</i>.</p>
<p>Nella sezione [CONNESSIONE] di Opzioni.INI la chiave SERVER indica un server
Firebird in rete; vuota, l'archivio si apre su questo computer.</p>
)")
        .arg(QDir::toNativeSeparators(workspace::programFolder()).toHtmlEscaped());
}

} // namespace app
