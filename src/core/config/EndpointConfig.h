#pragma once

#include <QString>

// The server addresses configured on the device (not received at login).
struct EndpointConfig {
    QString pivraApiBaseUrl;   // the identity platform's base address
    QString drevantApiBaseUrl; // kept and written back; the ERP API address comes from config_postgres
    bool drevantTestMode = false;
    QString drevantTestBaseUrl; // used instead of config_postgres while test mode is on
};
