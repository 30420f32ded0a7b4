export function drawUi(ctx) {}
