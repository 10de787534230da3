#pragma once

#include <initializer_list>
#include <variant>

#include <QString>

// The scripts the application sends to sites: one builder per command, each placing its
// arguments into the command's template. Text arguments ("%@") stand inside Lua double-quoted
// literals and are escaped so that nothing a user or a site typed can end the literal or add a
// line to the script; whole numbers ("%d") are written in decimal, reals ("%f") with six decimals.
class ScriptCommand {
public:
    using Argument = std::variant<QString, int, double>;

    // Places the arguments, in order, for the "%@", "%d" and "%f" of the template.
    static QString format(const char* templateText, std::initializer_list<Argument> arguments);
    // The body of a Lua double-quoted literal holding `text` (UTF-8 bytes pass through, except
    // for the characters XML cannot carry, which are escaped too).
    static QString luaEscaped(const QString& text);
    static QString whole(int value);
    static QString real(double value);

    static QString activateDevice(const QString& device);
    static QString deactivateDevice(const QString& device);
    // `level` is a fraction from 0 to 1 (a lamp level from 0 to 255 divided by 255).
    static QString setLevelForDevice(double level, const QString& device);
    static QString lightsOnForHouse(const QString& house);
    static QString lightsOffForHouse(const QString& house);
    static QString allOffForHouse(const QString& house);
    static QString ringDevice(const QString& chime);
    static QString setModeForThermostat(const QString& mode, const QString& thermostat);
    static QString setCoolPointForThermostat(int degrees, const QString& thermostat);
    static QString setHeatPointForThermostat(int degrees, const QString& thermostat);
    static QString activateFanForThermostat(const QString& thermostat);
    static QString deactivateFanForThermostat(const QString& thermostat);
    static QString activateSnapshot(const QString& snapshot);
    static QString fireTrigger(const QString& trigger);
    static QString sendEventsForDeviceToJidForDateString(const QString& device, const QString& jid, const QString& day);
    static QString sendEnvironmentToJid(const QString& jid);
    static QString updateMobileDeviceNameAddressPlatformModelVersion(const QString& phone, const QString& name,
                                                                     const QString& address, const QString& platform,
                                                                     const QString& model, const QString& version);
    static QString updateMobileDeviceCaller(const QString& phone, const QString& caller);
    static QString updateMobileDeviceStatus(const QString& phone, const QString& status);
    static QString updateLatitudeLongitudeForDevice(double latitude, double longitude, const QString& phone);
    static QString updateLocationErrorForDevice(const QString& error, const QString& phone);
    static QString beaconMobileDevice(const QString& mobileDevice);
    static QString captureImageWithCamera(const QString& camera);
    static QString fetchPhotoListForCamera(const QString& camera);
    static QString fetchPhotoForCameraWidthHeight(const QString& photo, const QString& camera, int width, int height);
    static QString fetchRecordingsForTivo(const QString& recorder);
};
