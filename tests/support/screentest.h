// The frame of a screen test: the resizing control registered for the whole run; for each test function
// a fresh program folder, the message-box script and the end recorder, the screen table filled anew; then
// the screen opened and its controls reached by name.
//
//   class FilmRefTest : public ScreenTest<> {
//       Q_OBJECT
//     private slots:
//       void init() { startScreens({kobu::lending::registerScreens}); }
//       void cleanup() { stopScreens({"frmFilmRef"}); }
//       ...
#pragma once

#include "core/frame.h"
#include "core/screens.h"
#include "platform/controls.h"
#include "platform/forms.h"
#include "support/fixtures.h"

#include <QObject>
#include <QtTest>

#include <initializer_list>
#include <memory>

namespace testing {

// The named screens unloaded where they are loaded (one that refuses to unload is deleted), then the
// deferred deletions run.
inline void unloadScreens(std::initializer_list<QString> names) {
    for (const QString& name : names)
        if (auto* f = kobu::screens::loaded(name)) {
            f->Unload();
            if (f->isLoaded()) delete f;
        }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The fixtures a test function gets besides its program folder.
struct ScreenFixtures {
    bool messageBoxes = true; // a MsgBoxScript answers the message boxes
    bool endRecorder = true;  // an EndRecorder records the program's end
};

template <class Screen = platform::Form> class ScreenTest : public QObject {
  protected:
    ResizerRegistration registration;
    std::unique_ptr<ProgramFolder> folder;
    std::unique_ptr<MsgBoxScript> boxes;
    std::unique_ptr<EndRecorder> end;
    Screen* screen = nullptr;

    // For init(): the fixtures made, the program's end hook silenced, the screen table emptied and filled
    // by the given registrations, no screen open.
    void startScreens(std::initializer_list<void (*)()> registrations, ScreenFixtures with = {}) {
        folder = std::make_unique<ProgramFolder>();
        if (with.messageBoxes) boxes = std::make_unique<MsgBoxScript>();
        if (with.endRecorder) end = std::make_unique<EndRecorder>();
        platform::Form::setProgramEndHook([] {});
        kobu::screens::clear();
        for (void (*registerScreens)() : registrations) registerScreens();
        screen = nullptr;
    }
    // For cleanup(), after unloadScreens: the fixtures released, the last made first.
    void releaseFixtures() {
        end.reset();
        boxes.reset();
        folder.reset();
    }
    // Both, for a test with nothing else to undo.
    void stopScreens(std::initializer_list<QString> names) {
        unloadScreens(names);
        releaseFixtures();
    }

    // Shows the screen of that name and makes it `screen`; a screen that does not load fails the test.
    // With Active, waits until the screen is the active window (its load may ask for the focus before
    // the window shows).
    enum Wait { Shown, Active };
    void openScreen(const QString& name, Wait wait = Shown) {
        kobu::screens::show(name);
        screen = qobject_cast<Screen*>(kobu::screens::loaded(name));
        QVERIFY(screen);
        if (wait == Active) QVERIFY(QTest::qWaitForWindowActive(screen));
    }

    // `screen`, a full-size screen, resized so that its client area is `factor` times the designed one: the
    // resizing control scales the controls and their fonts by that factor.
    void scaleClientArea(double factor) {
        auto* full = qobject_cast<kobu::ScreenForm*>(screen);
        QVERIFY(full);
        const kobu::ScreenDesign& design = full->design();
        full->setWidth(design.clientWidth * factor + full->Width() - full->ScaleWidth());
        full->setHeight(design.clientHeight * factor + full->Height() - full->ScaleHeight());
        QCOMPARE(full->ScaleWidth(),
                 float(platform::pixelsToTwipsX(platform::twipsToPixelsX(design.clientWidth * factor))));
    }

    // The screen's control of that name; a missing one ends the run.
    template <class T> T* get(const QString& name) const {
        T* w = screen->template findChild<T*>(name);
        if (!w) qFatal("no control %s", qPrintable(name));
        return w;
    }
    platform::ListBox* list() const { return get<platform::ListBox>(QStringLiteral("List1")); }
    platform::TextBox* box(const QString& name) const { return get<platform::TextBox>(name); }
    platform::CommandButton* button(const QString& name) const { return get<platform::CommandButton>(name); }
    // The mode line.
    QString mode() const { return get<platform::Label>(QStringLiteral("lblSelectRecord"))->Caption(); }
    // The maintenance buttons enabled, in enabledMaintenanceButtons' form ("Edit,Delete,Add").
    QString enabledButtons() const { return enabledMaintenanceButtons(screen); }
    // List1's entries, in their order.
    QStringList entries() const {
        QStringList names;
        for (int i = 0; i < list()->ListCount(); ++i) names << list()->List(i);
        return names;
    }
    // A click on List1's entry of that text, as the user makes it.
    void clickEntry(const QString& text) { QVERIFY2(clickListEntry(list(), text), qPrintable(text)); }
    // The entry picked from the combo box, as the user picks it.
    void pick(const QString& comboName, const QString& entry) {
        auto* combo = get<platform::ComboBox>(comboName);
        const int i = combo->findText(entry);
        QVERIFY2(i >= 0, qPrintable(entry));
        combo->setCurrentIndex(i);
        emit combo->activated(i);
    }
    // Runs SQL on the program folder's kobu.mdb (ProgramFolder::sqlite).
    QString db(const QString& sql) const { return folder->sqlite(QStringLiteral("kobu.mdb"), sql); }
};

} // namespace testing
