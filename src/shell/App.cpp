#include "App.h"

#include "PreferencesClass.h"
#include "SentenceDatabase.h"
#include "SentenceStore.h"
#include "VersionInfo.h"

App* App::s_instance = nullptr;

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
