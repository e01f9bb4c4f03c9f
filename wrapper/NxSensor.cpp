/*
 * Defines the abstract sensor's special members; copying starts a fresh base object.
 */
#include "wrapper/NxSensor.h"

NxSensor::NxSensor() = default;
NxSensor::NxSensor(const NxSensor &) : NxGWrap() {}
NxSensor::~NxSensor() = default;
