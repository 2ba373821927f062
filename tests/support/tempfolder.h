#pragma once
#include <QTemporaryDir>
#include <string>

// A fresh folder for one test, removed with its contents afterwards.
class TempFolder {
public:
    TempFolder() { dir_.setAutoRemove(true); }
    std::string Path() const { return dir_.path().toStdString(); }
    std::string File(const std::string& name) const { return Path() + "/" + name; }
    bool Valid() const { return dir_.isValid(); }

private:
    QTemporaryDir dir_;
};

// Sets an environment variable for one scope and restores the old value.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::string old_;
    bool hadOld_ = false;
};
