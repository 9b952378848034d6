# The composition root: the start-up steps and the process-wide services,
# the QML singleton App, and the owner of the signed-in user's holders.
list(APPEND FENVARO_SOURCES
    presentation/app/app_startup.h presentation/app/app_startup.cpp
    presentation/app/app.h presentation/app/app.cpp
    presentation/app/user_session.h presentation/app/user_session.cpp
)
