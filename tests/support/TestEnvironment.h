#pragma once

#include <memory>

#include <QTemporaryDir>

#include <gtest/gtest.h>

// Base fixture: a private settings and data folder per test, and fresh shared services.
class TestEnvironment : public ::testing::Test {
public:
    static constexpr const char* timeZone = "America/Los_Angeles";
    static constexpr const char* locale = "en_US";

protected:
    void SetUp() override;
    void TearDown() override;

    // Builds a fresh settings store over the same folder, as a relaunch would.
    void relaunchSettings();
    QString dataDirectory() const { return m_directory->path(); }

private:
    std::unique_ptr<QTemporaryDir> m_directory;
};
