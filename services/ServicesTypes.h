#pragma once

// Registers the component and asset types of this layer with the document loader. Idempotent.
void RegisterServicesTypes();
