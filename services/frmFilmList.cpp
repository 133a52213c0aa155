/*
 * Builds the film listing screen and fills its list from the FILMREF data control. The constructor
 * lays out the logo, the heading, the return button and the list view, and ties the button to
 * navigation back to frmFilmRef. InitialiseScreen rebuilds the column headers from kColumns, then
 * walks the film recordset, adding one row per record. Form_Activate then puts the focus on the
 * list.
 */
#include "services/frmFilmList.h"

#include "core/formats.h"
#include "core/logo.h"
#include "platform/listview.h"


using namespace platform;

namespace kobu {

namespace {

// The screen binds two data controls: Data1 to the FILMREF table, which fills the list, and Data11
// to Settings.
ScreenDesign filmListDesign() {
    return ScreenDesign{QStringLiteral("frmFilmList"),
                        QStringLiteral("Zantiv Video Library - Film Listing"),
                        9375,
                        6570,
                        std::nullopt,
                        {{QStringLiteral("Data1"), QStringLiteral("FILMREF")},
                         {QStringLiteral("Data11"), QStringLiteral("Settings")}}};
}

struct Column {
    const char* title;
    double width; // twips
};
// The order here must match the setText column indices 0 to 4 used in InitialiseScreen.
constexpr Column kColumns[] = {
    {"Film Name", 4300}, {"In/Out", 590}, {"Out Date", 1600}, {"Film Genre", 2100}, {"Format", 1050}};

} // namespace

frmFilmList::frmFilmList() : ScreenForm(filmListDesign()) { buildLayout(); }

void frmFilmList::buildLayout() {
    Image1 = addLogoBanner(client(), QStringLiteral("Image1"));
    lblVideoMant = add<Label>(client(), QStringLiteral("lblVideoMant"),
                              {.caption = QStringLiteral("Film Listing"), .at = {4920, 0, 3972, 396},
                               .font = {QStringLiteral("Arial Black"), 16.5, Bold}, .fore = 0xFF0000,
                               .align = Align::Center});
    cmdFilmRef = add<CommandButton>(client(), QStringLiteral("cmdFilmRef"),
                                    {.caption = QStringLiteral("Film Reference"), .at = {6000, 425, 1812, 372},
                                     .font = {QStringLiteral("MS Sans Serif"), 9.75, Bold},
                                     .tip = QStringLiteral("Click To go back to Film Reference.")});
    ListView1 = add<ListView>(client(), QStringLiteral("ListView1"), {.at = {78, 840, 9216, 5652}});
    lblVideoMant->setBuddy(ListView1);
    // The list comes first in the tab order, so it holds the focus when the screen opens.
    QWidget::setTabOrder(ListView1, cmdFilmRef);
    connect(cmdFilmRef, &CommandButton::Click, this, [this] { Navigate(QStringLiteral("frmFilmRef")); });
}

void frmFilmList::InitialiseScreen() {
    dao::DataControl& films = data(QStringLiteral("Data1"));
    // The data control is refreshed before its recordset is walked.
    films.Refresh();
    // The headers are cleared first, so running the initialisation again does not add a second set
    // of columns.
    ListView1->clearColumnHeaders();
    for (const Column& c : kColumns) ListView1->addColumnHeader(QString::fromLatin1(c.title), c.width);
    dao::Recordset& rs = films.recordset();
    const QString in = QStringLiteral("IN"), out = QStringLiteral("OUT");
    // Each pass adds one row for the current record and moves on, until the recordset reaches its
    // end.
    while (!rs.Eof()) {
        CurrentItem = ListView1->addItem(rs.field(QStringLiteral("F_NAME")).toString());
        const bool isIn = rs.field(QStringLiteral("F_IO")).toBool(); // an empty F_IO counts as not in
        CurrentItem->setText(1, isIn ? in : out);
        // Only films that are out show a lend date; films that are in leave that column blank.
        CurrentItem->setText(2, isIn ? QString() : longDate(rs.field(QStringLiteral("F_OUT_DATE"))));
        CurrentItem->setText(3, fieldText(rs.field(QStringLiteral("F_TYPE"))));
        CurrentItem->setText(4, fieldText(rs.field(QStringLiteral("V_FORMAT"))));
        rs.MoveNext();
    }
}

void frmFilmList::Form_Activate() { ListView1->SetFocus(); }

} // namespace kobu
