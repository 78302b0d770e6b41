#include "qt_service/service_fixture.h"

ServiceFixture::ServiceFixture(vorn::testsupport::DevServiceOptions options)
    : service(std::move(options)), settings{QString::fromStdString(service.baseUrl()),
                                            QByteArray::fromStdString(service.caPem())} {}

ServiceSettings untrustingSettings(const std::string& baseUrl) {
    return {QString::fromStdString(baseUrl), {}};
}
