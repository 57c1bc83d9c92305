// The hidden criterion and level pop-ups of the page "Satzliste": never shown, but refilled on
// every class change, and their fill runs once before the category lists fill the sentence list.
#include "SentenceWindow.h"

#include "App.h"
#include "LegacyText.h"
#include "PlatformServices.h"
#include "PreferencesClass.h"
#include "ui_SentenceWindow.h"

#include <QSignalBlocker>

void SentenceWindow::connectLegacyPopups() {
    connect(m_ui->CategoriesPopupMenu, &QComboBox::currentIndexChanged, this,
            &SentenceWindow::CategoriesPopupMenu_Change);
    connect(m_ui->CatSectionPopupMenu, &QComboBox::currentIndexChanged, this,
            &SentenceWindow::CatSectionPopupMenu_Change);
}

// Selects level "1" without a fill: at this moment there are no criteria to fill from.
void SentenceWindow::CatSectionPopupMenu_Open() {
    const QSignalBlocker blocker(m_ui->CatSectionPopupMenu);
    m_ui->CatSectionPopupMenu->setCurrentIndex(0);
}

void SentenceWindow::InitCategoriesPopUp() {
    QComboBox* popup = m_ui->CategoriesPopupMenu;
    {
        const QSignalBlocker blocker(popup);
        popup->clear();
        App* app = App::instance();
        // One insertion for all rows: a class of a large library has hundreds of criteria.
        if (app)
            popup->addItems(app->pKVCategories.split(legacy::EndOfLine(), Qt::SkipEmptyParts));
        if (popup->count() > 0)
            popup->setCurrentIndex(0);
    }
    // An empty pop-up selects nothing, so no fill runs (and no error box shows) for a class
    // without criteria.
    if (popup->count() > 0)
        CategoriesPopupMenu_Change();
}

void SentenceWindow::CategoriesPopupMenu_Change() {
    FillSentenceListBox();
}

void SentenceWindow::CatSectionPopupMenu_Change() {
    App* app = App::instance();
    if (app && app->pIsStartingUp)
        return;
    FillSentenceListBox();
}

QString SentenceWindow::getCategory() const {
    return m_ui->CategoriesPopupMenu->currentIndex() < 0 ? QString()
                                                         : m_ui->CategoriesPopupMenu->currentText();
}

QString SentenceWindow::getSection() const {
    return m_ui->CatSectionPopupMenu->currentIndex() < 0 ? QString()
                                                         : m_ui->CatSectionPopupMenu->currentText();
}

void SentenceWindow::FillSentenceListBox() {
    SetSentenceListEditable(false);
    const int sectionIndex = m_ui->CatSectionPopupMenu->currentIndex();
    const int categoriesIndex = m_ui->CategoriesPopupMenu->currentIndex();
    if (sectionIndex < 0 || categoriesIndex < 0) {
        const QString& eol = legacy::EndOfLine();
        PlatformServices::current().messageBox(
            QStringLiteral("Runtime ERROR: FillSentenceListBox") + eol +
            QStringLiteral("theCatSectionIndex: ") + QString::number(sectionIndex) + eol +
            QStringLiteral("theCategoriesIndex: ") + QString::number(categoriesIndex));
        return;
    }
    const QString category = getCategory();
    const QString level = getSection();
    App* app = App::instance();
    const bool useDu = app && app->pPrefs && app->pPrefs->pUseDuSentences;
    const int classNo = legacy::Val(getClass());
    QString text =
        app ? app->GetSentences2Category(category + QLatin1Char(' ') + level, classNo, useDu, false)
            : QString();
    pCurrCategory = category;
    pCurrCatSection = level;
    pCurrClass = classNo;
    pCurrUseDu = useDu;
    // These rows are named by a criterion line, not by the four category selections a save uses.
    m_shownBlock = BlockKey{};
    if (useDu && QString(text).remove(legacy::EndOfLine()).isEmpty())
        text = QStringLiteral("*** Keine Formulierungen zu diesem Kriterium vorhanden! Sie haben bei den "
                              "Voreinstellungen die Du-Form eingestellt! ***");
    InitSentenceList(text);
}
