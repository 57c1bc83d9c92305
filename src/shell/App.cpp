#include "App.h"

#include "PreferencesClass.h"
#include "SentenceDatabase.h"
#include "SentenceStore.h"
#include "VersionInfo.h"

App* App::s_instance = nullptr;
App::SentenceWindowAccessor App::s_sentenceWindowAccessor;

void App::setSentenceWindowAccessor(SentenceWindowAccessor accessor)
{
    s_sentenceWindowAccessor = std::move(accessor);
}

SentenceWindowLink* App::sentenceWindow() const
{
    return s_sentenceWindowAccessor ? s_sentenceWindowAccessor() : nullptr;
}

App::App(QObject* parent) : QObject(parent)
{
    s_instance = this;
    pAppIsQuitting = false;
}

App::~App()
{
    if (s_instance == this)
        s_instance = nullptr;
}

App* App::instance()
{
    return s_instance;
}
