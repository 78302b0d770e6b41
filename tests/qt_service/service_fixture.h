#pragma once

#include "dev_service.h"
#include "qt_service/service_settings.h"

#include <QString>

#include <memory>

// A development service for one test, and the client settings that trust it.
struct ServiceFixture {
    explicit ServiceFixture(vorn::testsupport::DevServiceOptions options = {});

    vorn::testsupport::DevService service;
    ServiceSettings settings;

    QString url(const char* path) const { return settings.url(QString::fromLatin1(path)); }
};

// Client settings for `baseUrl` that trust no extra CA at all.
ServiceSettings untrustingSettings(const std::string& baseUrl);
