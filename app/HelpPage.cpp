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

<h3>Partite</h3>
<p>Ogni movimento di merce è una partita: un <b>Acquisto</b> da un fornitore, una
<b>Raccolta</b> o produzione propria, una <b>Trasformazione</b> di altre partite,
una <b>Vendita</b> a un cliente o uno <b>Scarto</b>. Nella finestra <i>Partite</i>,
F3 aggiunge una partita: si sceglie l'operazione, si compilano i campi della
pagina <i>Dettagli</i> e F5 la registra. Il pulsante <b>…</b> accanto a un campo
(o il doppio clic sul campo) apre l'elenco da cui sceglierne il valore; i
pannelli a destra (Clienti, Descrizioni, Fornitori, Posizioni) copiano con un
doppio clic la riga scelta nella partita che si sta scrivendo, e con
<b>Nuovo</b> aggiungono una voce all'archivio. Per una raccolta o una
trasformazione il pulsante <b>Codice a barre</b> assegna al lotto un codice EAN-13
dell'azienda. La quantità usata e quella rimasta le calcola il programma.</p>
<p>Una vendita o uno scarto nasce da una partita d'origine: si sceglie nel campo
<i>Lotto</i> con il pulsante <b>…</b>, e la quantità venduta o scartata viene
tolta da quella rimasta dell'origine.</p>

<h3>Trasformazioni</h3>
<p>Una trasformazione (l'olio dalle olive, una confezione da più ingredienti) si
registra come partita con operazione <i>Trasformazione</i>; poi, nella pagina
<i>Componenti</i>, si aggiunge con la sua barra un legame per ogni ingrediente:
la partita usata (pulsante <b>…</b> nel campo <i>Lotto</i>) e la quantità usata.
La pagina <i>Scarichi</i> di ogni partita elenca dove è andata: trasformazioni,
vendite e scarti. Il menu del pulsante di stampa offre la <i>Scheda
Informativa</i> e la <i>Scheda Tracciabilità</i> della partita, con il codice a
barre del lotto.</p>

<h3>Tracciabilità, richiamo e blocco</h3>
<p><b>Funzioni › Tracciabilità</b> percorre una partita passo per passo: i suoi
componenti all'indietro e i suoi utilizzi in avanti, con un doppio clic.</p>
<p><b>Funzioni › Richiamo</b> mostra in una volta tutta la catena di una partita:
da che cosa è fatta, dove è andata, i clienti da contattare con i documenti di
vendita e le quantità, e le giacenze rimaste. <b>Blocca partite</b> blocca la
partita scelta e le partite ottenute da essa che hanno ancora giacenza: una
partita bloccata non si può più vendere, scartare né usare in una
trasformazione, e negli elenchi è segnata come bloccata. <b>Sblocca partita</b>
toglie il blocco. <b>Stampa</b> prepara il verbale di richiamo;
<b>Esporta CSV</b> salva i clienti da contattare in un file per il foglio di
calcolo.</p>

<h3>Date e numeri</h3>
<p>Le date si scrivono giorno, mese e anno, separati da <b>/</b>, <b>-</b> oppure
<b>.</b>: <i>13/12/2026</i>, <i>13-12-2026</i>, <i>13.12.26</i>, <i>3/1/27</i>.
Un anno di due cifre è l'anno più vicino a quello in corso che finisce con
quelle cifre (26 è il 2026, 99 il 1999). Il programma mostra e stampa le date
sempre come 13/12/2026, qualunque sia la lingua del computer.</p>
<p>Nei numeri la virgola separa i decimali e il punto le migliaia:
<i>1.234,5</i> è milleduecentotrentaquattro e mezzo, <i>1.000</i> è mille.
Un punto fuori posto (come in <i>1.5</i>) viene rifiutato con un messaggio,
mai letto come virgola.</p>

<h3>Ricerca</h3>
<p>F8 mette la finestra in ricerca: nei campi si scrivono criteri, F5 li
applica, F6 esce dalla ricerca. Un testo trova i valori che iniziano così
(<i>ROSSI</i>); <b>*</b> sta per qualsiasi sequenza di caratteri e <b>?</b> per un
carattere (<i>*OLIO*</i>); numeri e date si confrontano con <b>=</b>,
<b>&lt;&gt;</b>, <b>&lt;</b>, <b>&lt;=</b>, <b>&gt;</b>, <b>&gt;=</b>
(<i>&gt;=13/12/2026</i>, <i>&lt;100</i>); <b>=</b> da solo trova i campi vuoti,
<b>&lt;&gt;</b> quelli compilati. Nella finestra Partite la pagina
<i>Ricerca Multipla</i> raccoglie tutti i campi su cui cercare.</p>

<h3>Menu</h3>
<ul>
<li><b>Strumenti</b>: Selezione Azienda / Anno, Crea copia di sicurezza,
Ripristina copia di sicurezza (le copie stanno nella cartella BAK dei dati).</li>
<li><b>Finestre</b>: Sistema, In cascata, Sistema icone, Chiudi tutte.</li>
<li><b>?</b>: Aiuto (questa pagina), Informazioni.</li>
</ul>

<h3>File</h3>
<p>Stampe salvate, PDF e file CSV si salvano per iniziare nella cartella dei
documenti dell'utente; il tipo scelto nella finestra di salvataggio (ad esempio
<i>PDF</i>) decide il formato del file e ne aggiunge l'estensione.</p>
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
