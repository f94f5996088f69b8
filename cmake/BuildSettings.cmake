# Values that differ per deployment. They are compiled into one generated header
# (BuildSettings.h) and never written as literals in the code.
set(TARNELO_BUILD_NUMBER "1" CACHE STRING "Build number shown beside the version")

# Key material of the older saved-credential form (AES-CTR with a fixed IV). New values are
# sealed with a random key kept in the secure store; these only let a build read what an
# earlier installation stored. Empty (the default) means such values read as no credentials.
set(TARNELO_CREDENTIAL_PASSPHRASE "" CACHE STRING "Pass phrase of the older saved-credential form (30 ASCII characters)")
set(TARNELO_CREDENTIAL_IV_TEXT "" CACHE STRING "IV text of the older saved-credential form (15 ASCII characters)")

# The identity platform: the direct address of its API, used when the device stores none, and
# its public host name; an address on the public host is replaced by the direct address.
set(TARNELO_PIVRA_DEFAULT_BASE_URL "https://api.pivra.example" CACHE STRING
    "Identity platform API address used when none is configured (http or https, no path)")
set(TARNELO_PIVRA_PUBLIC_HOST "pivra.example" CACHE STRING "Public host name of the identity platform")
if(NOT TARNELO_PIVRA_DEFAULT_BASE_URL MATCHES "^https?://[^/?#]+$")
  message(FATAL_ERROR "TARNELO_PIVRA_DEFAULT_BASE_URL must be an http or https address without path")
endif()

# E-mail domain of the maker's staff: such users choose any company group and are never
# remembered between starts.
set(TARNELO_STAFF_EMAIL_DOMAIN "corvenne.example" CACHE STRING "E-mail domain of the maker's staff (no @)")
if(NOT TARNELO_STAFF_EMAIL_DOMAIN MATCHES "^[A-Za-z0-9.-]+$")
  message(FATAL_ERROR "TARNELO_STAFF_EMAIL_DOMAIN must be a domain name without @")
endif()

# Base addresses (scheme and host) of the public lookup services the client form asks for a
# postal code's address and a company's registration; tests point the services at loopback fakes.
set(TARNELO_CEP_BASE_URL "https://viacep.com.br" CACHE STRING "Base address of the postal-code lookup service")
set(TARNELO_CNPJ_BASE_URL "https://publica.cnpj.ws" CACHE STRING "Base address of the company-registry lookup service")

# Base address (https scheme and host) of the web map service whose directions page a route visit
# opens for the client's address.
set(TARNELO_MAPS_BASE_URL "https://www.google.com" CACHE STRING "Base address of the web map service")

foreach(setting TARNELO_CREDENTIAL_PASSPHRASE TARNELO_CREDENTIAL_IV_TEXT TARNELO_PIVRA_DEFAULT_BASE_URL
        TARNELO_PIVRA_PUBLIC_HOST TARNELO_CEP_BASE_URL TARNELO_CNPJ_BASE_URL TARNELO_MAPS_BASE_URL)
  if("${${setting}}" MATCHES "[\"\\\\]|[^ -~]")
    message(FATAL_ERROR "${setting} must be printable ASCII without quotes or backslashes")
  endif()
endforeach()

# The maker's production ERP API server: a stored host equal to the name is always reached over
# https, and the numeric address picks the cloud icon of the home screen's sync button. The
# defaults are reserved example values that match no real server.
set(TARNELO_DREVANT_PRODUCTION_HOST "drevant.corvenne.example" CACHE STRING "Host name of the production ERP API server")
set(TARNELO_DREVANT_PRODUCTION_ADDRESS "192.0.2.10" CACHE STRING "Numeric address of the production ERP API server")
foreach(setting TARNELO_DREVANT_PRODUCTION_HOST TARNELO_DREVANT_PRODUCTION_ADDRESS)
  if("${${setting}}" MATCHES "[\"\\\\]|[^ -~]")
    message(FATAL_ERROR "${setting} must be printable ASCII without quotes or backslashes")
  endif()
endforeach()

configure_file(${CMAKE_CURRENT_LIST_DIR}/BuildSettings.h.in ${CMAKE_BINARY_DIR}/generated/BuildSettings.h @ONLY)
