export function drawBattle(ctx) {}
