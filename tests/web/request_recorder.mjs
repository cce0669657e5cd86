// A proxy on the loopback address that answers nothing and remembers every request
// a browser sends it. Each browser under test is told to send all its web traffic
// here, so a page that fetched a font, a script or anything else from the network
// shows up in `requests`, whatever the engine's own logging can or cannot see. The
// machine has no network, so without the proxy such a request would just fail
// silently.
import http from 'node:http';

export async function start_request_recorder() {
    const requests = [];
    const server = http.createServer((request, response) => {
        requests.push(`${request.method} ${request.url}`);
        response.writeHead(403, {'content-type': 'text/plain'});
        response.end('toolbridge browser tests: no request may leave the page\n');
    });
    // https: and wss: arrive as CONNECT host:port; refuse the tunnel.
    server.on('connect', (request, socket) => {
        requests.push(`CONNECT ${request.url}`);
        socket.end('HTTP/1.1 403 Forbidden\r\n\r\n');
    });
    const sockets = new Set();
    server.on('connection', (socket) => {
        sockets.add(socket);
        socket.on('close', () => sockets.delete(socket));
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    return {
        address: `127.0.0.1:${server.address().port}`,
        requests,
        clear() {
            requests.length = 0;
        },
        async stop() {
            for (const socket of sockets) socket.destroy();
            await new Promise((resolve) => server.close(resolve));
        },
    };
}
